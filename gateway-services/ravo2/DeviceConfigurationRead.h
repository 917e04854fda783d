#ifndef Ravo2_DeviceConfigurationRead_INCLUDED
#define Ravo2_DeviceConfigurationRead_INCLUDED

#include "ravo2/Ravo2Service.h"

namespace ravo2 {

/// Reads the device configuration (property 51, one 10-byte element):
/// "output.MaxChannels" (byte 0), "output.ConfigMask" (byte 1),
/// "output.AppId" (bytes 2-3), "output.Version" (byte 4). An answer of
/// another size: DeviceErrorException "Datatype size error" (0x2006), no
/// output changed.
class DeviceConfigurationRead : public Ravo2Service
{
public:
    explicit DeviceConfigurationRead(ServicePortPtr servicePort);
    ~DeviceConfigurationRead() override;

    /// Sets "input.IndividualAddress", then execute.
    bool read(uint16_t individualAddress);

protected:
    bool run() override;
};

/// The outputs of a finished DeviceConfigurationRead.
class DeviceConfigurationRead_Out
{
public:
    explicit DeviceConfigurationRead_Out(const DeviceConfigurationRead& service);

    uint8_t getMaxChannels() const;
    uint16_t getAppId() const;
    uint8_t getVersion() const;

private:
    const DeviceConfigurationRead* _service;
};

} // namespace ravo2

#endif
