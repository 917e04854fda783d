/*
 * Restarts one device without waiting for an answer: restart stores the target address and calls
 * execute, and run sends the restart telegram and then, for a connection-oriented service, a
 * T_Disconnect through disconnect. Both telegrams are filled in by prepareTelegram and sent
 * through the same service port.
 */
#include "services/device/RestartDeviceType0.h"

#include "connector/SdkKeys.h"
#include "kernel/core/KernelException.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicePort.h"
#include "services/ServicesException.h"

namespace lumora {
namespace services {

RestartDeviceType0::RestartDeviceType0(ServicePortPtr servicePort) : DeviceService(std::move(servicePort))
{
    setProperty(keys::SERVICE_TYPE, keys::RESTART_DEVICE_TYPE0_TYPE_NAME);
}

RestartDeviceType0::~RestartDeviceType0() = default;

bool RestartDeviceType0::restart(uint16_t individualAddress)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    return execute();
}

bool RestartDeviceType0::run()
{
    knx::RestartType0_Scaffold request;
    prepareTelegram(request);
    try
    {
        getServicePortChecked().send(request, ServicePort::CONFIRM_TIMEOUT_MS);
    }
    catch (kernel::ConfirmTimeoutException&)
    {
        // A device that restarts at once may never acknowledge.
    }
    // Reached after a confirmation time-out as well, so the connection is closed whether or not
    // the device acknowledged. The restart must go first, while the connection is still open.
    if (isConnectionOriented())
        disconnect();
    return true;
}

void RestartDeviceType0::disconnect()
{
    knx::cemi::L_Data_Req request;
    prepareTelegram(request);
    knx::setTpciDisconnect(request);
    try
    {
        getServicePortChecked().send(request, ServicePort::CONFIRM_TIMEOUT_MS);
    }
    catch (DisconnectedException&)
    {
        // Through the kernel, closing the connection always ends with its
        // disconnection report.
    }
}

} // namespace services
} // namespace lumora
