#ifndef Lumora_Frame_Ip_TunnellingRequest_INCLUDED
#define Lumora_Frame_Ip_TunnellingRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// TUNNELLING_REQUEST (0x0420): connection header, then the cEMI frame up
/// to the end.
class TunnellingRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0420,
        CONNECTION_HEADER_SIZE = 4
    };

    /// copy false views the caller's bytes, true copies them; no check.
    TunnellingRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "TunnellingRequest", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
