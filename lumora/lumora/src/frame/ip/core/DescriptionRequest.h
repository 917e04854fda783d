#ifndef Lumora_Frame_Ip_DescriptionRequest_INCLUDED
#define Lumora_Frame_Ip_DescriptionRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// DESCRIPTION_REQUEST (0x0203): the endpoint HPAI, described as "discovery_endpoint".
class DescriptionRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0203
    };

    /// copy false views the caller's bytes, true copies them; no check.
    DescriptionRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "DescriptionRequest", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
