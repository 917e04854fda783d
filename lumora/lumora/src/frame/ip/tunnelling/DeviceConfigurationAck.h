#ifndef Lumora_Frame_Ip_DeviceConfigurationAck_INCLUDED
#define Lumora_Frame_Ip_DeviceConfigurationAck_INCLUDED

#include "frame/ip/ServiceFrame.h"

namespace lumora {
namespace frame {
namespace ip {

/// DEVICE_CONFIGURATION_ACK (0x0311): the connection header.
class DeviceConfigurationAck : public ServiceFrame
{
public:
    enum : uint16_t
    {
        SERVICE_TYPE = 0x0311,
        CONNECTION_HEADER_SIZE = 4
    };

    /// copy false views the caller's bytes, true copies them; no check.
    DeviceConfigurationAck(const uint8_t* data, uint32_t size, bool copy);

    /// Monitoring path: ServiceFrame's keys, "frame.name" "DeviceConfigurationAck", then the
    /// body fields (structures "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    bool isBodyValid() override;
};

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
