#ifndef Lumora_Frame_Ip_ConnectionStateResponse_INCLUDED
#define Lumora_Frame_Ip_ConnectionStateResponse_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// CONNECTIONSTATE_RESPONSE (0x0208): channel id and status.
class ConnectionStateResponse : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0208,
        RESPONSE_SIZE = 8
    };

    /// copy false views the caller's bytes, true copies them; no check.
    ConnectionStateResponse(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "ConnectionStateResponse", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
