/*
 * Reports and checks a disconnect reply made up of channel id and status alone.
 */
#include "frame/ip/core/DisconnectResponse.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace ip {

DisconnectResponse::DisconnectResponse(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DisconnectResponse::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "DisconnectResponse",
        {{BodyField::BYTE, "communication_channel_id", 0}, {BodyField::BYTE, "status", 1}});
}

bool DisconnectResponse::isBodyValid()
{
    // The length field at header offset 4 must be exactly 8, so a frame announcing further body
    // bytes is rejected.
    return hasServiceType(SERVICE_TYPE) && readUInt16(getHeader(false), 4) == RESPONSE_SIZE;
}

} // namespace ip
} // namespace frame
} // namespace lumora
