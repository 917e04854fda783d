#ifndef Lumora_Frame_Ip_SearchRequest_INCLUDED
#define Lumora_Frame_Ip_SearchRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// SEARCH_REQUEST (0x0201): the discovery endpoint HPAI.
class SearchRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0201
    };

    /// copy false views the caller's bytes, true copies them; no check.
    SearchRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "SearchRequest", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
