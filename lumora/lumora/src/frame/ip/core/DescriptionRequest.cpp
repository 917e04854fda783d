/*
 * Reports and checks a request whose body begins with its endpoint structure.
 */
#include "frame/ip/core/DescriptionRequest.h"

namespace lumora {
namespace frame {
namespace ip {

DescriptionRequest::DescriptionRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DescriptionRequest::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "DescriptionRequest",
        {{BodyField::HPAI, "discovery_endpoint", 0}});
}

bool DescriptionRequest::isBodyValid()
{
    // The HPAI sits directly behind the header, so headerSize() here matches body offset 0 in
    // toProperties.
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize());
}

} // namespace ip
} // namespace frame
} // namespace lumora
