#ifndef Lumora_Frame_Ip_IPHeader_INCLUDED
#define Lumora_Frame_Ip_IPHeader_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// The KNXnet/IP datagram header: header size, protocol version, service
/// type and total length (16-bit fields big-endian).
/// Describing model only: a byte view for the bus monitor, never sent.
class IPHeader : public AbstractProtocolFrame
{
public:
    enum { MINIMUM_SIZE = 6 };

    /// attach true views the caller's bytes (which must outlive the object),
    /// false copies them. BufferTooSmallException (0x7002) below 6 bytes.
    IPHeader(const uint8_t* data, uint32_t size, bool attach);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "ip",
    /// "frame.name" "IPHeader", then each field or "---"; never fails on the bytes.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes the fixed header bytes; no other byte, no resize.
    void initialize() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
