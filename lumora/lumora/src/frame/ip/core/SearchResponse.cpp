/*
 * Reports a search response as three structures in a row, each located from the end of the one
 * before.
 */
#include "frame/ip/core/SearchResponse.h"

namespace lumora {
namespace frame {
namespace ip {

SearchResponse::SearchResponse(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void SearchResponse::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "SearchResponse",
        {{BodyField::HPAI, "control_endpoint", 0}, {BodyField::DIB, "device_hardware", BodyField::BEHIND},
            {BodyField::DIB, "supported_service_families", BodyField::BEHIND}});
}

bool SearchResponse::isBodyValid()
{
    // Only the leading HPAI is checked; the two DIBs behind it have no influence on the result.
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize());
}

} // namespace ip
} // namespace frame
} // namespace lumora
