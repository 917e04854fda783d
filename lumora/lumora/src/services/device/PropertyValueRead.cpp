/*
 * Reads elements of a device property and provides the input checks, output storage and answer
 * matching that PropertyValueWrite builds on. PropertyValueRead_In gives typed access to the
 * inputs, and the same view feeds validation, the request telegram and the matching of answers.
 * run sends the request, waits until an answer matches, stores it and then rejects one without
 * elements.
 */
#include "services/device/PropertyValueRead.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"

#include <Poco/Format.h>

namespace lumora {
namespace services {

PropertyValueRead_In::PropertyValueRead_In(const DeviceService& service) : _service(service)
{
}

uint16_t PropertyValueRead_In::getIndividualAddress() const
{
    return _service.getIndividualAddress();
}

uint8_t PropertyValueRead_In::getObjectIndex() const
{
    return _service.getAs<Poco::UInt8>(keys::INPUT_OBJECT_INDEX);
}

uint8_t PropertyValueRead_In::getPropertyId() const
{
    return _service.getAs<Poco::UInt8>(keys::INPUT_PROPERTY_ID);
}

uint8_t PropertyValueRead_In::getNumberOfElements() const
{
    return _service.getAs<Poco::UInt8>(keys::INPUT_NUMBER_OF_ELEMENTS);
}

unsigned int PropertyValueRead_In::getStartIndex() const
{
    // Read in a wider type because the stored width varies: the default is 8-bit, while read
    // stores 16-bit. The width also lets validatePropertyInputs see a value above 4095 before it
    // is narrowed for the telegram.
    return _service.getAs<unsigned int>(keys::INPUT_START_INDEX);
}

PropertyValueRead_Out::PropertyValueRead_Out(const utility::PropertyCollection& service) : _service(service)
{
}

std::vector<uint8_t> PropertyValueRead_Out::getData() const
{
    // Unlike getAs, extract performs no conversion, so the output must have been stored as a byte
    // vector.
    return _service.getProperty(keys::OUTPUT_DATA).extract<std::vector<uint8_t>>();
}

PropertyValueRead::PropertyValueRead(ServicePortPtr servicePort) : DeviceService(std::move(servicePort))
{
    initProperties();
}

PropertyValueRead::PropertyValueRead(const Service& parent) : DeviceService(parent.getServicePort())
{
    initProperties();
    // Runs after initProperties, which would otherwise reset the parent's inputs to the defaults.
    copyInputs(parent, *this);
}

PropertyValueRead::~PropertyValueRead() = default;

void PropertyValueRead::initProperties()
{
    setProperty(keys::SERVICE_TYPE, keys::PROPERTY_VALUE_READ_TYPE_NAME);
    setProperty(keys::INPUT_OBJECT_INDEX, Poco::UInt8(0));
    setProperty(keys::INPUT_PROPERTY_ID, Poco::UInt8(1));
    setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, Poco::UInt8(1));
    setProperty(keys::INPUT_START_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_OBJECT_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_PROPERTY_ID, Poco::UInt8(0));
    setProperty(keys::OUTPUT_NUMBER_OF_ELEMENTS, Poco::UInt8(0));
    setProperty(keys::OUTPUT_START_INDEX, Poco::UInt16(0));
    setProperty(keys::OUTPUT_DATA, std::vector<uint8_t>());
}

bool PropertyValueRead::read(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId,
    uint8_t numberOfElements, uint16_t startIndex)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    setProperty(keys::INPUT_OBJECT_INDEX, objectIndex);
    setProperty(keys::INPUT_PROPERTY_ID, propertyId);
    setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, numberOfElements);
    setProperty(keys::INPUT_START_INDEX, startIndex);
    return execute();
}

// Counts one byte per element, the smallest case, so it is an upper bound: a length of 15 allows
// 10 elements and 20 or more allows 15. The early return also prevents the unsigned subtraction
// from wrapping for lengths below 5.
unsigned int PropertyValueRead::getElementLimit(unsigned int usableLength)
{
    // Below six usable bytes not even one element fits.
    if (usableLength <= APDU_OVERHEAD)
        return 0;
    return std::min(usableLength - APDU_OVERHEAD, MAX_ELEMENTS);
}

// Takes any DeviceService that carries the property-value input keys, which lets
// PropertyValueWrite apply the same rules. It leaves out the device-service checks, so callers run
// DeviceService::validateInputs first.
void PropertyValueRead::validatePropertyInputs(const DeviceService& service)
{
    const PropertyValueRead_In in(service);
    if (in.getPropertyId() == 0)
        throw InvalidInputParameterException(keys::INPUT_PROPERTY_ID, 0x2005);
    const unsigned int limit = getElementLimit(service.getMaxApduDataLength());
    const unsigned int count = in.getNumberOfElements();
    // When the limit is 0 every count fails, and the message then shows a maximum of 0.
    if (count < 1 || count > limit)
        throw InvalidInputParameterException(
            Poco::format("%s (min=%u max=%u)", keys::INPUT_NUMBER_OF_ELEMENTS, 1u, limit), 0x2005);
    if (in.getStartIndex() > MAX_START_INDEX)
        throw InvalidInputParameterException(keys::INPUT_START_INDEX, 0x2005);
}

void PropertyValueRead::validateInputs()
{
    DeviceService::validateInputs();
    validatePropertyInputs(*this);
}

void PropertyValueRead::storeOutputs(Service& service, const knx::PropertyValue_Response_Scaffold& response)
{
    service.setProperty(keys::OUTPUT_OBJECT_INDEX, response.getObjectIndex());
    service.setProperty(keys::OUTPUT_PROPERTY_ID, response.getPropertyId());
    service.setProperty(keys::OUTPUT_NUMBER_OF_ELEMENTS, response.getNumberOfElements());
    service.setProperty(keys::OUTPUT_START_INDEX, response.getStartIndex());
    service.setProperty(keys::OUTPUT_DATA, response.getPayload());
}

bool PropertyValueRead::run()
{
    const PropertyValueRead_In in(*this);
    knx::PropertyValue_Read_Scaffold request;
    prepareTelegram(request);
    request.setObjectIndex(in.getObjectIndex());
    request.setPropertyId(in.getPropertyId());
    request.setNumberOfElements(in.getNumberOfElements());
    // Narrowing is harmless once the start index has been held to 4095 by validatePropertyInputs.
    request.setStartIndex(static_cast<uint16_t>(in.getStartIndex()));

    knx::PropertyValue_Response_Scaffold response;
    // The lambda captures response by reference, so it judges the very object that is passed to
    // sendAndWaitIf to receive the answer.
    sendAndWaitIf(*this, request, response, [&in, &response] { return matchPropertyValueReadResponse(in, response); });
    storeOutputs(*this, response);
    // Only a count of 0 is an error. If 4 elements were requested and 2 come back, the run
    // succeeds and "output.NumberOfElements" holds 2, so callers that need all of them must look
    // at it.
    if (response.getNumberOfElements() == 0)
        throw NegativeResponseException(0x200E);
    return true;
}

// Leaving the element count out matters for refusals: an answer with 0 elements still matches and
// reaches run, which reports it as a negative response, instead of being passed over until the
// wait times out. For a request with start index 1, an answer carrying start index 2 does not
// match.
bool matchPropertyValueReadResponse(const PropertyValueRead_In& in, const knx::PropertyValue_Response_Scaffold& response)
{
    return response.isValid() && response.getSource() == in.getIndividualAddress()
        && response.getObjectIndex() == in.getObjectIndex() && response.getPropertyId() == in.getPropertyId()
        && response.getStartIndex() == in.getStartIndex();
}

} // namespace services
} // namespace lumora
