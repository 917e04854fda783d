#ifndef Lumora_Frame_Ip_ConnectResponse_INCLUDED
#define Lumora_Frame_Ip_ConnectResponse_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// CONNECT_RESPONSE (0x0206): channel id, status, data endpoint HPAI,
/// connection response data block.
class ConnectResponse : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0206
    };

    /// copy false views the caller's bytes, true copies them; no check.
    ConnectResponse(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "ConnectResponse", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
