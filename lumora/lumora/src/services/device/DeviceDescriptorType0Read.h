#ifndef Lumora_Services_Device_DeviceDescriptorType0Read_INCLUDED
#define Lumora_Services_Device_DeviceDescriptorType0Read_INCLUDED

#include "services/DeviceService.h"

namespace lumora {
namespace services {

/// Typed view of the output of a finished descriptor read.
class DeviceDescriptorType0Read_Out
{
public:
    explicit DeviceDescriptorType0Read_Out(const utility::PropertyCollection& service);

    /// "output.MaskVersion" (16-bit).
    uint16_t getMaskVersion() const;

private:
    const utility::PropertyCollection& _service;
};

/// Reads a device's mask version with A_DeviceDescriptor_Read of type 0.
/// Output "output.MaskVersion" (16-bit). Inputs are the device-service ones.
class DeviceDescriptorType0Read : public DeviceService
{
public:
    /// The descriptor type with which a device reports an error.
    static constexpr uint8_t ERROR_DESCRIPTOR_TYPE = 0x3F;

    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit DeviceDescriptorType0Read(const Service& parent);
    ~DeviceDescriptorType0Read() override;

    /// Writes "input.IndividualAddress", then execute.
    bool read(uint16_t individualAddress);

protected:
    /// NegativeResponseException (0x200E) "Get DeviceDescriptorType::Error"
    /// for type 0x3F; DeviceErrorException (0x2006) "DeviceDescriptorType
    /// mismatch" for another type but 0, "DeviceDescriptor is invalid" for
    /// fewer than two descriptor bytes.
    bool run() override;
};

} // namespace services
} // namespace lumora

#endif
