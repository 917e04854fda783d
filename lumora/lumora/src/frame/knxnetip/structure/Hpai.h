#ifndef Lumora_Frame_KnxNetIp_Hpai_INCLUDED
#define Lumora_Frame_KnxNetIp_Hpai_INCLUDED

#include "frame/AbstractProtocolFrame.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// Host protocol address information: structure length (8), host protocol
/// code (1 IPv4 UDP, 2 IPv4 TCP), IPv4 address and port, big-endian.
/// Names an endpoint in the discovery, description, extended search and
/// session request bodies. Protocol path: accessors throw
/// OutOfBoundsException (0x7001) for bytes that are not there.
class Hpai : public AbstractProtocolFrame
{
public:
    enum
    {
        MINIMUM_SIZE = 8,
        IPV4_UDP = 1,
        IPV4_TCP = 2
    };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 8 bytes. Bytes past 8 are kept but not read.
    Hpai(const uint8_t* data, uint32_t size, bool attach);
    /// Own 8 bytes: 08 00 00 00 00 00 00 00.
    Hpai();

    uint8_t getStructureLength() const;
    uint8_t getHostProtocolCode() const;
    /// The address with its first octet (byte 2) in the high byte.
    uint32_t getIpAddress() const;
    uint16_t getPort() const;
    void setHostProtocolCode(uint8_t code);
    void setIpAddress(uint32_t address);
    void setPort(uint16_t port);

    /// Monitoring path: "frame.name" "Hpai", "structure_length",
    /// "host_protocol_code", "ip_address" (uint32), "port_number" (uint16).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Byte 0 := 8; other bytes unchanged.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
