/*
 * Reads one server item in place: a 2-byte id, a length byte and the data behind them.
 */
#include "frame/zebo/ServerItem.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace zebo {

ServerItem::ServerItem(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    if (this->size() < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

ServerItem::~ServerItem() = default;

void ServerItem::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "ServerItem");
    describeField(properties, "id", [this] { return readUInt16(*this, 0); });
    describeField(properties, "data_length", [this] { return getByte(2); });
    // Runs to the end of the frame, so an item not yet cut to its length also lists bytes of
    // whatever follows it.
    describeField(properties, "data", [this] { return getVector(3); });
}

uint16_t ServerItem::getId() const
{
    return readUInt16(*this, 0);
}

uint8_t ServerItem::getDataLength() const
{
    // Add the 3 leading bytes to get the item's length: a value of 6 means 9 bytes in the body.
    return getByte(2);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
