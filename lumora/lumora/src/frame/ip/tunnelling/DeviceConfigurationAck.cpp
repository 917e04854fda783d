/*
 * Reports and checks a device configuration acknowledgement, whose described body is just the
 * connection header.
 */
#include "frame/ip/tunnelling/DeviceConfigurationAck.h"

namespace lumora {
namespace frame {
namespace ip {

DeviceConfigurationAck::DeviceConfigurationAck(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DeviceConfigurationAck::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "DeviceConfigurationAck",
        {{BodyField::CONNECTION_HEADER, "connection_header", 0}});
}

bool DeviceConfigurationAck::isBodyValid()
{
    // Byte 0 of the connection header is its structure length; any value but 4 makes the body
    // invalid, even with a matching service type.
    return hasServiceType(SERVICE_TYPE) && getConnectionHeader(false).getByte(0) == CONNECTION_HEADER_SIZE;
}

} // namespace ip
} // namespace frame
} // namespace lumora
