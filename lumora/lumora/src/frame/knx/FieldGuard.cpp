/*
 * Reads and replaces one masked bit field in byte 0 of a buffer.
 */
#include "frame/knx/FieldGuard.h"

namespace lumora {
namespace frame {
namespace knx {

uint8_t getBitField(const Buffer& buffer, uint8_t mask, unsigned int shift)
{
    return static_cast<uint8_t>((buffer.getByte(0) & mask) >> shift);
}

void setBitField(Buffer& buffer, uint8_t mask, unsigned int shift, uint8_t value)
{
    buffer.clearBits(0, mask);
    // Value 5 with mask 0x0C and shift 2: 0x14 is cut to 0x04.
    buffer.setBits(0, static_cast<uint8_t>((value << shift) & mask));
}

} // namespace knx
} // namespace frame
} // namespace lumora
