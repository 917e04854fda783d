#include "frame/ip/tunnelling/DeviceConfigurationRequest.h"

#include "frame/knx/CemiFrame.h"

namespace lumora {
namespace frame {
namespace ip {

DeviceConfigurationRequest::DeviceConfigurationRequest(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DeviceConfigurationRequest::toProperties(utility::PropertyCollection& properties) const
{
    // The cEMI fields stay at the top level, so that the KNX field filters
    // apply to this frame; no fallback: a frame without cEMI bytes ends here.
    knx::cemiToProperties(properties, getCemiFrame(false));
    describeService(properties, "DeviceConfigurationRequest",
        {{BodyField::CONNECTION_HEADER, "connection_header", 0}, {BodyField::CEMI_DATA, "data", BodyField::BEHIND}});
}

bool DeviceConfigurationRequest::isBodyValid()
{
    return hasServiceType(SERVICE_TYPE) && getConnectionHeader(false).getByte(0) == CONNECTION_HEADER_SIZE;
}

} // namespace ip
} // namespace frame
} // namespace lumora
