/*
 * Gives typed access to the first three bytes of a connection header held in the base frame; byte
 * 3 has no accessor and does not appear in toProperties. The default constructor and initialize
 * write the length byte, while the constructor over given bytes takes it as found, without
 * comparing it with 4.
 */
#include "frame/knxnetip/structure/ConnectionHeader.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

ConnectionHeader::ConnectionHeader(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < MINIMUM_SIZE)
        throw BufferTooSmallException();
}

ConnectionHeader::ConnectionHeader() :
    AbstractProtocolFrame(MINIMUM_SIZE)
{
    setByte(0, MINIMUM_SIZE);
}

uint8_t ConnectionHeader::getStructureLength() const
{
    return getByte(0);
}

uint8_t ConnectionHeader::getCommunicationChannelId() const
{
    return getByte(1);
}

uint8_t ConnectionHeader::getSequenceCounter() const
{
    return getByte(2);
}

void ConnectionHeader::setCommunicationChannelId(uint8_t channelId)
{
    setByte(1, channelId);
}

void ConnectionHeader::setSequenceCounter(uint8_t sequenceCounter)
{
    // The number is stored as given: counting up, and the step from 255 to 0, is up to the caller.
    setByte(2, sequenceCounter);
}

void ConnectionHeader::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "ConnectionHeader");
    describeField(properties, "structure_length", [this] { return getStructureLength(); });
    describeField(properties, "communication_channel_id", [this] { return getCommunicationChannelId(); });
    describeField(properties, "sequence_counter", [this] { return getSequenceCounter(); });
}

void ConnectionHeader::initialize()
{
    setByte(0, MINIMUM_SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
