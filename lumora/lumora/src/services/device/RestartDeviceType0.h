#ifndef Lumora_Services_Device_RestartDeviceType0_INCLUDED
#define Lumora_Services_Device_RestartDeviceType0_INCLUDED

#include "services/DeviceService.h"

namespace lumora {
namespace services {

/// Sends a basic restart (A_Restart type 0) to one device and, when
/// "input.ConnectionOriented" is true, closes the transport connection with
/// a T_Disconnect afterwards. No answer is awaited.
class RestartDeviceType0 : public DeviceService
{
public:
    explicit RestartDeviceType0(ServicePortPtr servicePort);
    ~RestartDeviceType0() override;

    /// Writes "input.IndividualAddress", then execute.
    bool restart(uint16_t individualAddress);

protected:
    /// A confirmation time-out of the kernel is ignored (a restarting
    /// device may not acknowledge), so is the disconnection report that
    /// closing the connection produces; other errors propagate.
    bool run() override;

private:
    void disconnect();
};

} // namespace services
} // namespace lumora

#endif
