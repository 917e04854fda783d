#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {

const char* const UNREADABLE_FIELD_TEXT = "---";

void describeFrameHeader(utility::PropertyCollection& properties, const Buffer& frame,
    const char* protocol, const char* name)
{
    frame.Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string(protocol));
    properties.setProperty("frame.name", std::string(name));
}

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

uint16_t readUInt16(const Buffer& buffer, uint32_t offset)
{
    return static_cast<uint16_t>(readUInt32(buffer, offset, 2));
}

uint32_t readUInt32(const Buffer& buffer, uint32_t offset, uint32_t length)
{
    const uint8_t* bytes = buffer.getPointer(offset, length);
    uint32_t value = 0;
    for (uint32_t i = 0; i < length; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeUInt16(Buffer& buffer, uint32_t offset, uint16_t value)
{
    uint8_t* bytes = buffer.getPointer(offset, 2);
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace frame
} // namespace lumora
