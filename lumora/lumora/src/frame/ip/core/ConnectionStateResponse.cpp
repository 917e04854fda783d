/*
 * Reports and checks a response whose whole body is two single bytes, channel id and status.
 */
#include "frame/ip/core/ConnectionStateResponse.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace ip {

ConnectionStateResponse::ConnectionStateResponse(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void ConnectionStateResponse::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "ConnectionStateResponse",
        {{BodyField::BYTE, "communication_channel_id", 0}, {BodyField::BYTE, "status", 1}});
}

bool ConnectionStateResponse::isBodyValid()
{
    // Header bytes 4-5 carry the total length, which must be exactly 8: 6 header bytes plus the 2
    // body bytes.
    return hasServiceType(SERVICE_TYPE) && readUInt16(getHeader(false), 4) == RESPONSE_SIZE;
}

} // namespace ip
} // namespace frame
} // namespace lumora
