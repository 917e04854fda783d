/*
 * Turns a programming-mode broadcast into the address of exactly one device. The service sends
 * nothing itself: run builds an IndividualAddressProgModeRead on top of this service, hands it the
 * wait time and takes over its address list. The length of that list decides between a stored
 * address and an exception.
 */
#include "services/device/IndividualAddressProgModeReadSingle.h"

#include "connector/SdkKeys.h"
#include "services/ServicesException.h"
#include "services/device/IndividualAddressProgModeRead.h"

namespace lumora {
namespace services {

IndividualAddressProgModeReadSingle_Out::IndividualAddressProgModeReadSingle_Out(
    const utility::PropertyCollection& service)
    : _service(service)
{
}

uint16_t IndividualAddressProgModeReadSingle_Out::getIndividualAddress() const
{
    return _service.getAs<Poco::UInt16>(keys::OUTPUT_INDIVIDUAL_ADDRESS);
}

IndividualAddressProgModeReadSingle::IndividualAddressProgModeReadSingle(ServicePortPtr servicePort)
    : BroadcastService(std::move(servicePort))
{
    setProperty(keys::SERVICE_TYPE, keys::INDIVIDUAL_ADDRESS_PROG_MODE_READ_SINGLE_TYPE_NAME);
    setProperty(keys::INPUT_WAIT_TIME, IndividualAddressProgModeRead::DEFAULT_WAIT_TIME_MS);
    // run writes this output only after exactly one address came in, so a run that throws has not
    // touched it.
    setProperty(keys::OUTPUT_INDIVIDUAL_ADDRESS, Poco::UInt16(0));
}

IndividualAddressProgModeReadSingle::~IndividualAddressProgModeReadSingle() = default;

bool IndividualAddressProgModeReadSingle::read(unsigned int waitTimeMs)
{
    setProperty(keys::INPUT_WAIT_TIME, waitTimeMs);
    return execute();
}

bool IndividualAddressProgModeReadSingle::run()
{
    IndividualAddressProgModeRead reader(*this);
    reader.read(getAs<unsigned int>(keys::INPUT_WAIT_TIME));
    const std::vector<uint16_t> addresses = IndividualAddressProgModeRead_Out(reader).getIndividualAddresses();
    // Both size checks come before front(), which is undefined on an empty vector. The list
    // {0x1105} passes and is stored; {0x1105, 0x1106} fails the second check.
    if (addresses.empty())
        throw NoDeviceInProgModeException(0x2009);
    if (addresses.size() > 1)
        throw MoreDevicesInProgModeException(0x200A);
    setProperty(keys::OUTPUT_INDIVIDUAL_ADDRESS, addresses.front());
    return true;
}

} // namespace services
} // namespace lumora
