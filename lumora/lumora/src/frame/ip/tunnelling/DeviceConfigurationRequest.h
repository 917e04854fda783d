#ifndef Lumora_Frame_Ip_DeviceConfigurationRequest_INCLUDED
#define Lumora_Frame_Ip_DeviceConfigurationRequest_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// DEVICE_CONFIGURATION_REQUEST (0x0310): connection header, then the cEMI
/// frame up to the end.
class DeviceConfigurationRequest : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0310,
        CONNECTION_HEADER_SIZE = 4
    };

    /// copy false views the caller's bytes, true copies them; no check.
    DeviceConfigurationRequest(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: first the cEMI frame's own keys at the top level
    /// (its exceptions, e.g. for no cEMI bytes, reach the caller before any
    /// key is written), then ServiceFrame's keys over them, "frame.name"
    /// "DeviceConfigurationRequest", "connection_header" and "data" (the cEMI bytes).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
