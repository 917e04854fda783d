/*
 * Describes a connect response and checks its service type and data endpoint.
 */
#include "frame/ip/core/ConnectResponse.h"

namespace lumora {
namespace frame {
namespace ip {

ConnectResponse::ConnectResponse(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void ConnectResponse::toProperties(utility::PropertyCollection& properties) const
{
    // With a 6-byte header the endpoint is at byte 8; a length byte of 8 there puts the data block
    // at 16.
    describeService(properties, "ConnectResponse",
        {{BodyField::BYTE, "communication_channel_id", 0}, {BodyField::BYTE, "status", 1},
            {BodyField::HPAI, "data_endpoint", 2}, {BodyField::CRD, "connection_response_data_block", BodyField::BEHIND}});
}

bool ConnectResponse::isBodyValid()
{
    return hasServiceType(SERVICE_TYPE) && checkHpai(headerSize() + 2);
}

} // namespace ip
} // namespace frame
} // namespace lumora
