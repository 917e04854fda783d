/*
 * Reads one datapoint value in place: a 2-byte id, a state byte, a length byte and then the value
 * bytes.
 */
#include "frame/zebo/DatapointValueItem.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace zebo {

DatapointValueItem::DatapointValueItem(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

DatapointValueItem::~DatapointValueItem() = default;

void DatapointValueItem::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "DatapointValueItem");
    describeField(properties, "id", [this] { return readUInt16(*this, 0); });
    describeField(properties, "state", [this] { return getByte(2); });
    describeField(properties, "length", [this] { return getByte(3); });
    // Takes every byte from offset 4 and ignores the length byte: a 10-byte view with length 2
    // lists six value bytes until it is cut to the item.
    describeField(properties, "value", [this] { return getVector(4); });
}

uint8_t DatapointValueItem::getState() const
{
    return getByte(2);
}

uint8_t DatapointValueItem::getLength() const
{
    // Returned as it stands in the item, without comparing it with the bytes present.
    return getByte(3);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
