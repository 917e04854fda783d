#ifndef Lumora_Frame_Ip_SearchResponse_INCLUDED
#define Lumora_Frame_Ip_SearchResponse_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// SEARCH_RESPONSE (0x0202): control endpoint HPAI, device hardware DIB,
/// supported service families DIB.
class SearchResponse : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0202
    };

    /// copy false views the caller's bytes, true copies them; no check.
    SearchResponse(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "SearchResponse", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
