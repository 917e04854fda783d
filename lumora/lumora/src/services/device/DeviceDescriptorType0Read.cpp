/*
 * Asks one device for its type 0 descriptor and stores the value as the mask version. The address
 * goes in as a property, execute starts the service, and run does the exchange, checks the
 * answer's type and parses its bytes. The output is written last, so a run that throws does not
 * write it.
 */
#include "services/device/DeviceDescriptorType0Read.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"

namespace lumora {
namespace services {

DeviceDescriptorType0Read_Out::DeviceDescriptorType0Read_Out(const utility::PropertyCollection& service)
    : _service(service)
{
}

uint16_t DeviceDescriptorType0Read_Out::getMaskVersion() const
{
    return _service.getAs<Poco::UInt16>(keys::OUTPUT_MASK_VERSION);
}

DeviceDescriptorType0Read::DeviceDescriptorType0Read(const Service& parent) : DeviceService(parent.getServicePort())
{
    setProperty(keys::SERVICE_TYPE, keys::DEVICE_DESCRIPTOR_TYPE0_READ_TYPE_NAME);
    setProperty(keys::OUTPUT_MASK_VERSION, Poco::UInt16(0));
    // Comes after the default is set, so that nothing set above can overwrite an input taken from
    // the parent.
    copyInputs(parent, *this);
}

DeviceDescriptorType0Read::~DeviceDescriptorType0Read() = default;

bool DeviceDescriptorType0Read::read(uint16_t individualAddress)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    return execute();
}

bool DeviceDescriptorType0Read::run()
{
    knx::DeviceDescriptor_Read_Scaffold request;
    prepareTelegram(request);
    request.setApciData(0);

    knx::DeviceDescriptor_Response_Scaffold response;
    sendAndWaitFromDestination(*this, request, response);
    const uint8_t type = response.getApciData();
    // Tested before the general check because 0x3F is non-zero too and would otherwise be reported
    // as a mismatch; type 2, for example, passes here and fails below.
    if (type == ERROR_DESCRIPTOR_TYPE)
        throw NegativeResponseException("Get DeviceDescriptorType::Error", 0x200E);
    if (type != 0)
        throw DeviceErrorException("DeviceDescriptorType mismatch", 0x2006);

    knx::DeviceDescriptorType0_Formatter descriptor;
    // A Poco exception raised while the bytes are fetched or parsed leaves as a device error, so
    // callers need not know parser exceptions.
    try
    {
        std::vector<uint8_t> bytes = response.getDescriptorData();
        knx::Buffer view(bytes);
        descriptor.readBuffer(view);
    }
    catch (Poco::Exception&)
    {
        throw DeviceErrorException("DeviceDescriptor is invalid", 0x2006);
    }
    setProperty(keys::OUTPUT_MASK_VERSION, descriptor.value);
    return true;
}

} // namespace services
} // namespace lumora
