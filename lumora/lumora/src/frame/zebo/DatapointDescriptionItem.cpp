/*
 * Reads a datapoint description in place from fixed offsets, after the constructor has made sure
 * that its five bytes are there.
 */
#include "frame/zebo/DatapointDescriptionItem.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace zebo {

DatapointDescriptionItem::DatapointDescriptionItem(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // Only a lower bound: a view over the rest of a body may be longer and is accepted.
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

DatapointDescriptionItem::~DatapointDescriptionItem() = default;

void DatapointDescriptionItem::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "DatapointDescriptionItem");
    // High byte first: bytes 0x01 0x02 give id 258.
    describeField(properties, "id", [this] { return readUInt16(*this, 0); });
    describeField(properties, "value_type", [this] { return getByte(2); });
    describeField(properties, "config_flags", [this] { return getByte(3); });
    // Each field is guarded separately, so an item later cut to 4 bytes still shows the first
    // three fields and "---" here.
    describeField(properties, "dpt", [this] { return getByte(4); });
}

uint8_t DatapointDescriptionItem::getValueType() const
{
    return getByte(2);
}

uint8_t DatapointDescriptionItem::getDpt() const
{
    return getByte(4);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
