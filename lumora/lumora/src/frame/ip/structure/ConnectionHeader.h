#ifndef Lumora_Frame_Ip_ConnectionHeader_INCLUDED
#define Lumora_Frame_Ip_ConnectionHeader_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// Connection header: structure length, communication channel id, sequence
/// counter, a service-type-specific byte (the status in an acknowledgement),
/// then structure length - 4 further bytes.
/// Describing model only: a byte view for the bus monitor, never sent.
class ConnectionHeader : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 4 };

    /// attach true views the caller's bytes (which must outlive the object),
    /// false copies them. BufferTooSmallException (0x7002) below 4 bytes.
    ConnectionHeader(const uint8_t* data, uint32_t size, bool attach);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "ip",
    /// "frame.name" "ConnectionHeader", then each field or "---"; never fails on the bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the fixed header bytes; no other byte, no resize.
    void initialize() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
