#ifndef Lumora_Frame_Ip_DisconnectResponse_INCLUDED
#define Lumora_Frame_Ip_DisconnectResponse_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// DISCONNECT_RESPONSE (0x020A): channel id and status.
class DisconnectResponse : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x020A,
        RESPONSE_SIZE = 8
    };

    /// copy false views the caller's bytes, true copies them; no check.
    DisconnectResponse(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "DisconnectResponse", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
