/*
 * Reports and checks a tunnelling acknowledgement through its connection header.
 */
#include "frame/ip/tunnelling/TunnellingAck.h"

namespace lumora {
namespace frame {
namespace ip {

TunnellingAck::TunnellingAck(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void TunnellingAck::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "TunnellingAck",
        {{BodyField::CONNECTION_HEADER, "connection_header", 0}});
}

bool TunnellingAck::isBodyValid()
{
    // The header is fetched only after the service type matches, and its length byte must then be
    // exactly 4.
    return hasServiceType(SERVICE_TYPE) && getConnectionHeader(false).getByte(0) == CONNECTION_HEADER_SIZE;
}

} // namespace ip
} // namespace frame
} // namespace lumora
