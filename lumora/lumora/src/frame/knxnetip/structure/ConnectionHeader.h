#ifndef Lumora_Frame_KnxNetIp_ConnectionHeader_INCLUDED
#define Lumora_Frame_KnxNetIp_ConnectionHeader_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// KNXnet/IP connection header: structure length (4), communication channel
/// id, sequence counter, reserved byte. Protocol path: accessors throw
/// OutOfBoundsException (0x7001) for bytes that are not there.
class ConnectionHeader : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 4 };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 4 bytes.
    ConnectionHeader(const uint8_t* data, uint32_t size, bool attach);
    /// Own 4 bytes: 04 00 00 00.
    ConnectionHeader();

    uint8_t getStructureLength() const;
    uint8_t getCommunicationChannelId() const;
    uint8_t getSequenceCounter() const;
    void setCommunicationChannelId(uint8_t channelId);
    void setSequenceCounter(uint8_t sequenceCounter);

    /// Monitoring path: "frame.name" "ConnectionHeader", "structure_length",
    /// "communication_channel_id", "sequence_counter" (each "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Byte 0 := 4; other bytes unchanged.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
