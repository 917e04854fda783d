/*
 * Reports and checks a disconnect request, whose endpoint structure follows two single bytes.
 */
#include "frame/ip/core/DisconnectRequest.h"

namespace lumora {
namespace frame {
namespace ip {

DisconnectRequest::DisconnectRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DisconnectRequest::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "DisconnectRequest",
        {{BodyField::BYTE, "communication_channel_id", 0}, {BodyField::HPAI, "control_endpoint", 2}});
}

bool DisconnectRequest::isBodyValid()
{
    // The 2 steps over the channel id and the byte after it; keep it equal to the HPAI offset in
    // toProperties.
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize() + 2);
}

} // namespace ip
} // namespace frame
} // namespace lumora
