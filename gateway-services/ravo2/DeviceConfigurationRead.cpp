/*
 * Reads one configuration element from the device and spreads its leading bytes over separate
 * output properties. read() sets the address and executes, run() checks and splits the answer, and
 * the _Out class reads the properties back with the types under which they were stored.
 */
#include "ravo2/DeviceConfigurationRead.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

DeviceConfigurationRead::DeviceConfigurationRead(ServicePortPtr servicePort) : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.DeviceConfigurationRead"));
    // Until a run succeeds the getters return these zeros, so a 0 does not prove that the device
    // sent it.
    setProperty(keys::OUTPUT_MAX_CHANNELS, Poco::UInt8(0));
    setProperty(keys::OUTPUT_CONFIG_MASK, Poco::UInt8(0));
    setProperty(keys::OUTPUT_APP_ID, Poco::UInt16(0));
    setProperty(keys::OUTPUT_VERSION, Poco::UInt8(0));
}

DeviceConfigurationRead::~DeviceConfigurationRead() = default;

bool DeviceConfigurationRead::read(uint16_t individualAddress)
{
    setIndividualAddress(individualAddress);
    return execute();
}

bool DeviceConfigurationRead::run()
{
    const std::vector<uint8_t> data = readProperty(property::DEVICE_CONFIGURATION, 1, 1);
    // Guards the fixed indexes below; bytes 5 to 9 are required but not used.
    if (data.size() != property::DEVICE_CONFIGURATION_SIZE)
        deviceError("Datatype size error");
    setProperty(keys::OUTPUT_MAX_CHANNELS, Poco::UInt8(data[0]));
    setProperty(keys::OUTPUT_CONFIG_MASK, Poco::UInt8(data[1]));
    // High byte first: 0x5A 0x13 gives 0x5A13.
    setProperty(keys::OUTPUT_APP_ID, Poco::UInt16(data[2] << 8 | data[3]));
    setProperty(keys::OUTPUT_VERSION, Poco::UInt8(data[4]));
    return true;
}

// Holds only a pointer, so the service has to live longer than this object.
DeviceConfigurationRead_Out::DeviceConfigurationRead_Out(const DeviceConfigurationRead& service) : _service(&service)
{
}

uint8_t DeviceConfigurationRead_Out::getMaxChannels() const
{
    return _service->getAs<Poco::UInt8>(keys::OUTPUT_MAX_CHANNELS);
}

uint16_t DeviceConfigurationRead_Out::getAppId() const
{
    return _service->getAs<Poco::UInt16>(keys::OUTPUT_APP_ID);
}

uint8_t DeviceConfigurationRead_Out::getVersion() const
{
    return _service->getAs<Poco::UInt8>(keys::OUTPUT_VERSION);
}

} // namespace ravo2
