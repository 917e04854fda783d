/*
 * Reads and writes the one or two transport and application control octets; the control flag in
 * the first decides whether a second follows.
 */
#include "knx/TpciApci.h"

#include "frame/knx/ShortApci.h"

namespace lumora {
namespace knx {

int TpciApci::size() const
{
    return isControl() ? 1 : 2;
}

bool TpciApci::isValid() const
{
    return true;
}

void TpciApci::reset()
{
    tpci = 0;
    apci = 0;
}

int TpciApci::read(const Buffer& buffer)
{
    tpci = buffer.getAt(0);
    if (isControl())
    {
        // Clears what an earlier data telegram left behind.
        apci = 0;
        return 1;
    }
    apci = buffer.getAt(1);
    return 2;
}

int TpciApci::write(Buffer& buffer)
{
    buffer.setAt(0, tpci);
    if (isControl())
        return 1;
    buffer.setAt(1, apci);
    return 2;
}

uint16_t TpciApci::getApci() const
{
    // With tpci 0x03 and apci 0xD5 this gives 0x3D5.
    const uint16_t full = static_cast<uint16_t>(((tpci & 0x03) << 8) | apci);
    if (frame::knx::isShortApci(full))
        return static_cast<uint16_t>(full & ~0x3F);
    return full;
}

void TpciApci::setApci(uint16_t code)
{
    tpci = static_cast<uint8_t>((tpci & 0xFC) | ((code >> 8) & 0x03));
    // The six data bits survive here, so setApciData may be called before or after.
    if (frame::knx::isShortApci(code))
        apci = static_cast<uint8_t>((apci & 0x3F) | (code & 0xC0));
    else
        apci = static_cast<uint8_t>(code & 0xFF);
}

} // namespace knx
} // namespace lumora
