#include "frame/knx/FieldGuard.h"

namespace lumora {
namespace frame {
namespace knx {

const char* const UNREADABLE_FIELD = "---";

void mergeNested(utility::PropertyCollection& properties, const std::string& prefix, const Buffer& frame)
{
    utility::PropertyCollection nested;
    frame.toProperties(nested);
    mergeUnder(properties, prefix, nested);
}

void mergeUnder(utility::PropertyCollection& properties, const std::string& prefix,
    const utility::PropertyCollection& nested)
{
    properties.mergeFiltered("", prefix, nested, false);
}

uint8_t getBitField(const Buffer& buffer, uint8_t mask, unsigned int shift)
{
    return static_cast<uint8_t>((buffer.getByte(0) & mask) >> shift);
}

void setBitField(Buffer& buffer, uint8_t mask, unsigned int shift, uint8_t value)
{
    buffer.clearBits(0, mask);
    buffer.setBits(0, static_cast<uint8_t>((value << shift) & mask));
}

uint16_t getWord(const Buffer& buffer, uint32_t offset)
{
    const uint8_t high = buffer.getByte(offset);
    return static_cast<uint16_t>((high << 8) | buffer.getByte(offset + 1));
}

void setWord(Buffer& buffer, uint32_t offset, uint16_t value)
{
    // check the second byte first so that a short frame stays untouched
    buffer.getByte(offset + 1);
    buffer.setByte(offset, static_cast<uint8_t>(value >> 8));
    buffer.setByte(offset + 1, static_cast<uint8_t>(value & 0xFF));
}

} // namespace knx
} // namespace frame
} // namespace lumora
