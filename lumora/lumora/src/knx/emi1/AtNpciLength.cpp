/*
 * Packs three bit fields into one byte and unpacks them again.
 */
#include "knx/emi1/AtNpciLength.h"

namespace lumora {
namespace knx {
namespace emi1 {

AtNpciLength::AtNpciLength()
{
    reset();
}

void AtNpciLength::reset()
{
    setFromByte(0x60);
}

int AtNpciLength::read(const Buffer& buffer)
{
    setFromByte(buffer.getAt(0));
    return 1;
}

int AtNpciLength::write(Buffer& buffer)
{
    buffer.setAt(0, toByte());
    return 1;
}

void AtNpciLength::setFromByte(uint8_t byte)
{
    // 0xE1, for example, gives addressType 1, npci 6 and length 1.
    addressType = (byte >> 7) & 1;
    npci = (byte >> 4) & 7;
    length = byte & 0x0F;
}

uint8_t AtNpciLength::toByte() const
{
    // The masks keep an oversized field out of its neighbours: npci 9 is written as 1.
    return static_cast<uint8_t>(((addressType & 1) << 7) | ((npci & 7) << 4) | (length & 0x0F));
}

} // namespace emi1
} // namespace knx
} // namespace lumora
