#ifndef Lumora_Frame_KnxNetIp_DeviceInformationDIB_INCLUDED
#define Lumora_Frame_KnxNetIp_DeviceInformationDIB_INCLUDED

#include "frame/knxnetip/dib/DIB.h"

#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// DEVICE_INFO DIB (type 1, 54 bytes): medium, device status, individual
/// address, project installation id, serial number, routing multicast
/// address, MAC address and the 30-byte friendly name.
class DeviceInformationDIB : public DIB
{
public:
    enum
    {
        SIZE = 54,
        FRIENDLY_NAME_SIZE = 30
    };

    /// As DIB; BufferTooSmallException (0x7002) below 54 bytes.
    DeviceInformationDIB(const uint8_t* data, uint32_t size, bool attach);

    uint8_t getMedium() const;
    uint8_t getDeviceStatus() const;
    uint16_t getIndividualAddress() const;
    uint16_t getProjectInstallationId() const;
    std::vector<uint8_t> getSerialNumber() const;
    uint32_t getRoutingMulticastAddress() const;
    std::vector<uint8_t> getMacAddress() const;
    /// The name cut at the first zero byte (all 30 bytes when none).
    std::string getDeviceFriendlyName() const;

    /// Monitoring path: DIB's keys, "frame.name" "DeviceInformationDIB", then
    /// each field of the block or "---".
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Structure length 54, type code 1; other bytes unchanged.
    void initialize() override;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
