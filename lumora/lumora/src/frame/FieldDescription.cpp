/*
 * Turns frames into property entries and reads and writes their big-endian words. Header and
 * nested descriptions go straight into the caller's collection, and the word helpers narrow or
 * widen values around readBigEndian and writeBigEndian, which do the range checks.
 */
#include "frame/FieldDescription.h"

#include "frame/BigEndian.h"
#include "utility/NestedDescriptionScope.h"

namespace lumora {
namespace frame {

const char* const UNREADABLE_FIELD_TEXT = "---";

void describeFrameHeader(utility::PropertyCollection& properties, const Buffer& frame,
    const char* protocol, const char* name)
{
    // The qualified call bypasses virtual dispatch; otherwise a frame whose toProperties starts
    // with this function would call itself without end.
    frame.Buffer::toProperties(properties);
    utility::DescriptionWriter::setText(properties, "frame.protocol", protocol);
    utility::DescriptionWriter::setText(properties, "frame.name", name);
}

void mergeNested(utility::PropertyCollection& properties, const std::string& prefix, const Buffer& frame)
{
    // Written in place under the prefix, as a fresh collection merged without
    // overwriting would give it, without building and copying that collection.
    utility::NestedDescriptionScope scope(properties, prefix);
    // Virtual here, so the frame's own class writes its fields. If it throws, commit() is not
    // reached.
    frame.toProperties(properties);
    scope.commit();
}

void mergeUnder(utility::PropertyCollection& properties, const std::string& prefix,
    const utility::PropertyCollection& nested)
{
    properties.mergeFiltered("", prefix, nested, false);
}

uint16_t readUInt16(const Buffer& buffer, uint32_t offset)
{
    // Two bytes give at most 0xFFFF, so the cast loses nothing: 0x12 0x34 reads as 0x1234.
    return static_cast<uint16_t>(readUInt32(buffer, offset, 2));
}

uint32_t readUInt32(const Buffer& buffer, uint32_t offset, uint32_t length)
{
    return static_cast<uint32_t>(readBigEndian(buffer, offset, length));
}

void writeUInt16(Buffer& buffer, uint32_t offset, uint16_t value)
{
    writeBigEndian(buffer, offset, 2, value);
}

} // namespace frame
} // namespace lumora
