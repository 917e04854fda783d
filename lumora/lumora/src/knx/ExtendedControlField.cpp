/*
 * Splits the second control byte into address type, hop count and frame format, and joins them
 * again on write.
 */
#include "knx/ExtendedControlField.h"

namespace lumora {
namespace knx {

ExtendedControlField::ExtendedControlField()
{
    reset();
}

void ExtendedControlField::reset()
{
    // 0x60 is 0110 0000: individual addressing, hop count 6, format 0.
    setFromByte(0x60);
}

int ExtendedControlField::read(const Buffer& buffer)
{
    setFromByte(buffer.getAt(0));
    return 1;
}

int ExtendedControlField::write(Buffer& buffer)
{
    buffer.setAt(0, toByte());
    return 1;
}

void ExtendedControlField::setFromByte(uint8_t byte)
{
    addressType = (byte >> 7) & 1;
    hopCount = (byte >> 4) & 7;
    extendedFrameFormat = byte & 0x0F;
}

uint8_t ExtendedControlField::toByte() const
{
    // Each field is masked to its width, so hop count 9 is written as 1.
    return static_cast<uint8_t>(((addressType & 1) << 7) | ((hopCount & 7) << 4) | (extendedFrameFormat & 0x0F));
}

} // namespace knx
} // namespace lumora
