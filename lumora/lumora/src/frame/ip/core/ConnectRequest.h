#ifndef Lumora_Frame_Ip_ConnectRequest_INCLUDED
#define Lumora_Frame_Ip_ConnectRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// CONNECT_REQUEST (0x0205): control endpoint HPAI, data endpoint HPAI,
/// connection request information.
class ConnectRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0205
    };

    /// copy false views the caller's bytes, true copies them; no check.
    ConnectRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "ConnectRequest", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Both HPAIs by the HPAI rule, then the CRI by its connection type:
    /// device management 2 bytes, tunnel 4 bytes with KNX layer 0x02, 0x04 or
    /// 0x80, 0xF0 3 bytes; records 0x22, 0x23 or 0x29 when it fails.
    bool isBodyValid() override;

private:
    /// Connection type codes and KNX layers of the CRI.
    enum : uint8_t
    {
        DEVICE_MGMT_CONNECTION = 0x03,
        TUNNEL_CONNECTION = 0x04,
        OBJECT_SERVER_CONNECTION = 0xF0,
        DEVICE_MGMT_CRI_SIZE = 2,
        TUNNEL_CRI_SIZE = 4,
        OBJECT_SERVER_CRI_SIZE = 3,
        TUNNEL_LINKLAYER = 0x02,
        TUNNEL_RAW = 0x04,
        TUNNEL_BUSMONITOR = 0x80
    };

    bool checkCri(uint32_t offset);
    bool checkCriSize(const Buffer& cri, uint32_t expected);
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
