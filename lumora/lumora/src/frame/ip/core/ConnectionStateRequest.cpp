/*
 * Describes a connection state request and checks its service type and control endpoint.
 */
#include "frame/ip/core/ConnectionStateRequest.h"

namespace lumora {
namespace frame {
namespace ip {

ConnectionStateRequest::ConnectionStateRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void ConnectionStateRequest::toProperties(utility::PropertyCollection& properties) const
{
    // The endpoint starts at body offset 2; the byte at offset 1 gets no key.
    describeService(properties, "ConnectionStateRequest",
        {{BodyField::BYTE, "communication_channel_id", 0}, {BodyField::HPAI, "control_endpoint", 2}});
}

bool ConnectionStateRequest::isBodyValid()
{
    // Another service type ends the check before checkHpai can touch the status code.
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize() + 2);
}

} // namespace ip
} // namespace frame
} // namespace lumora
