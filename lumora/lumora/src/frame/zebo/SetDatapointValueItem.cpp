/*
 * Reads one item that carries a command for a datapoint in place: a 2-byte id, the command byte, a
 * length byte and the value.
 */
#include "frame/zebo/SetDatapointValueItem.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace zebo {

SetDatapointValueItem::SetDatapointValueItem(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    // Checked once here; the getters rely on the bounds check of each read if the item is cut
    // afterwards.
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

SetDatapointValueItem::~SetDatapointValueItem() = default;

void SetDatapointValueItem::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "SetDatapointValueItem");
    describeField(properties, "id", [this] { return readUInt16(*this, 0); });
    describeField(properties, "command", [this] { return getByte(2); });
    describeField(properties, "length", [this] { return getByte(3); });
    // Not limited by the length byte in byte 3: the frame's size alone decides how many bytes are
    // listed.
    describeField(properties, "value", [this] { return getVector(4); });
}

uint8_t SetDatapointValueItem::getCommand() const
{
    return getByte(2);
}

uint8_t SetDatapointValueItem::getLength() const
{
    return getByte(3);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
