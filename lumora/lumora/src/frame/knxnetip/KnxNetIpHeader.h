#ifndef Lumora_Frame_KnxNetIp_KnxNetIpHeader_INCLUDED
#define Lumora_Frame_KnxNetIp_KnxNetIpHeader_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// The 6-byte KNXnet/IP header: header length, protocol version, service type
/// and total length of the datagram (multi-byte fields big-endian).
///
/// Protocol path: every accessor throws OutOfBoundsException (0x7001) when its
/// bytes are not there. A value type over its bytes; one thread at a time.
class KnxNetIpHeader : public AbstractProtocolFrame
{
public:
    enum
    {
        SIZE = 6,
        VERSION_10 = 0x10
    };

    /// Over given bytes: a view when attach is true, an own copy otherwise.
    /// BufferTooSmallException (0x7002) when size is below 6.
    KnxNetIpHeader(const uint8_t* data, uint32_t size, bool attach);
    /// Own 6 bytes: 06 10 00 00 00 06.
    KnxNetIpHeader();

    uint8_t getHeaderLength() const;
    uint8_t getProtocolVersion() const;
    uint16_t getServiceType() const;
    uint16_t getTotalLength() const;
    void setServiceType(uint16_t serviceType);
    void setTotalLength(uint16_t totalLength);

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol" "knxnetip",
    /// "frame.name" "KnxNetIpHeader", then each field or "---".
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Writes header length 6, version 0x10 and total length 6; keeps the service type.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
