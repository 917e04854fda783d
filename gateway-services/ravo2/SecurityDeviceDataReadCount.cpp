/*
 * One state read gives the count: run keeps the first byte of the answer as a property of the
 * service, and the _Out view fetches it from there. The view stores just a pointer, so the service
 * has to outlive it and must have completed a read first.
 */
#include "ravo2/SecurityDeviceDataReadCount.h"

#include "connector/SdkKeys.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/Ravo2Keys.h"

namespace ravo2 {

SecurityDeviceDataReadCount::SecurityDeviceDataReadCount(ServicePortPtr servicePort)
    : Ravo2Service(std::move(servicePort))
{
    setProperty(lumora::keys::SERVICE_TYPE, std::string("ravo2.SecurityDeviceDataCountRead"));
}

SecurityDeviceDataReadCount::~SecurityDeviceDataReadCount() = default;

bool SecurityDeviceDataReadCount::read(uint16_t individualAddress)
{
    setIndividualAddress(individualAddress);
    return execute();
}

bool SecurityDeviceDataReadCount::run()
{
    const std::vector<uint8_t> data = stateRead(property::SECURE_DEVICES, {0});
    if (data.empty())
        throw Poco::RangeException("Datatype size error");
    // A longer answer passes too: bytes after the first are ignored.
    setProperty(keys::OUTPUT_COUNT, Poco::UInt8(data[0]));
    return true;
}

SecurityDeviceDataReadCount_Out::SecurityDeviceDataReadCount_Out(const SecurityDeviceDataReadCount& service)
    : _service(&service)
{
}

uint8_t SecurityDeviceDataReadCount_Out::getCount() const
{
    return _service->getAs<Poco::UInt8>(keys::OUTPUT_COUNT);
}

} // namespace ravo2
