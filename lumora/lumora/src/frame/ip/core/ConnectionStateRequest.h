#ifndef Lumora_Frame_Ip_ConnectionStateRequest_INCLUDED
#define Lumora_Frame_Ip_ConnectionStateRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// CONNECTIONSTATE_REQUEST (0x0207): channel id, a reserved byte, control
/// endpoint HPAI.
class ConnectionStateRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0207
    };

    /// copy false views the caller's bytes, true copies them; no check.
    ConnectionStateRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "ConnectionStateRequest", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
