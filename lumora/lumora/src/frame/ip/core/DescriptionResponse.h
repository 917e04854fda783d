#ifndef Lumora_Frame_Ip_DescriptionResponse_INCLUDED
#define Lumora_Frame_Ip_DescriptionResponse_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// DESCRIPTION_RESPONSE (0x0204): device hardware DIB, supported service
/// families DIB; further DIBs are not described.
class DescriptionResponse : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0204
    };

    /// copy false views the caller's bytes, true copies them; no check.
    DescriptionResponse(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "DescriptionResponse", then the
    /// body fields (structures "---" when unreadable), and always
    /// "other_device_information" "Not Supported".
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
