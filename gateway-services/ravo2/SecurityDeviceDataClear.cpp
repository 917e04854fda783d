/*
 * Sends the clear guard as the whole data of a single command on the function property that also
 * serves the device records.
 */
#include "ravo2/SecurityDeviceDataClear.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/GatewayProperties.h"

namespace ravo2 {

SecurityDeviceDataClear::SecurityDeviceDataClear(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityDeviceDataClear"));
}

SecurityDeviceDataClear::~SecurityDeviceDataClear() = default;

bool SecurityDeviceDataClear::clear(uint16_t individualAddress)
{
    setIndividualAddress(individualAddress);
    return execute();
}

bool SecurityDeviceDataClear::run()
{
    const auto& guard = family::SECURE_DEVICE_CLEAR_GUARD;
    // command throws on return code 0, so reaching the return means the gateway accepted the
    // clear.
    command(property::SECURE_DEVICES, std::vector<uint8_t>(guard.begin(), guard.end()));
    return true;
}

} // namespace ravo2
