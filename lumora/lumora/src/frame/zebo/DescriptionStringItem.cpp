/*
 * Reads a length-prefixed text in place; the length and the text's bytes are fetched independently
 * of each other.
 */
#include "frame/zebo/DescriptionStringItem.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace zebo {

DescriptionStringItem::DescriptionStringItem(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

DescriptionStringItem::~DescriptionStringItem() = default;

void DescriptionStringItem::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "DescriptionStringItem");
    describeField(properties, "string_length", [this] { return readUInt16(*this, 0); });
    describeField(properties, "description", [this] { return getVector(2); });
}

uint16_t DescriptionStringItem::getStringLength() const
{
    // Counts only the text, not these two bytes: a value of 4 means an item of 6 bytes.
    return readUInt16(*this, 0);
}

Buffer DescriptionStringItem::getDescription() const
{
    // Ends where the frame ends, not where the string length says: a 12-byte view with string
    // length 4 yields 10 bytes until setSize cuts it to 6.
    return getBuffer(2);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
