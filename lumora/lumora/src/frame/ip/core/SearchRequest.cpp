/*
 * Reports and checks a search request, whose body begins with the discovery endpoint.
 */
#include "frame/ip/core/SearchRequest.h"

namespace lumora {
namespace frame {
namespace ip {

SearchRequest::SearchRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void SearchRequest::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "SearchRequest",
        {{BodyField::HPAI, "discovery_endpoint", 0}});
}

bool SearchRequest::isBodyValid()
{
    // The type test runs first, so the HPAI is checked only for a frame of this service.
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize());
}

} // namespace ip
} // namespace frame
} // namespace lumora
