/*
 * Writes elements of a device property and checks the value the device sends back. It reuses
 * PropertyValueRead for the common input rules, the output storage and the matching of answers,
 * and adds the payload and its comparison. run sends the data, waits for the matching answer,
 * stores it, and then tests for a refusal before looking at the bytes.
 */
#include "services/device/PropertyValueWrite.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>

namespace lumora {
namespace services {

// Deriving from the read view gives access to the shared inputs and allows a write view to be
// passed to matchPropertyValueReadResponse.
PropertyValueWrite_In::PropertyValueWrite_In(const DeviceService& service) : PropertyValueRead_In(service)
{
}

std::vector<uint8_t> PropertyValueWrite_In::getData() const
{
    return _service.getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>();
}

bool PropertyValueWrite_In::getVerifyResponseData() const
{
    return _service.getAs<bool>(keys::INPUT_VERIFY_RESPONSE_DATA);
}

PropertyValueWrite::PropertyValueWrite(const Service& parent) : DeviceService(parent.getServicePort())
{
    initProperties();
    // Follows initProperties so that inputs of the parent replace the defaults and not the
    // reverse.
    copyInputs(parent, *this);
}

PropertyValueWrite::~PropertyValueWrite() = default;

void PropertyValueWrite::initProperties()
{
    setProperty(keys::SERVICE_TYPE, keys::PROPERTY_VALUE_WRITE_TYPE_NAME);
    setProperty(keys::INPUT_OBJECT_INDEX, Poco::UInt8(0));
    setProperty(keys::INPUT_PROPERTY_ID, Poco::UInt8(1));
    setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, Poco::UInt8(1));
    setProperty(keys::INPUT_START_INDEX, Poco::UInt16(0));
    // A single byte fits the default of one element, so the two defaults satisfy the size rule in
    // validateInputs together.
    setProperty(keys::INPUT_DATA, std::vector<uint8_t>(1, 0));
    setProperty(keys::INPUT_VERIFY_RESPONSE_DATA, true);
    setProperty(keys::OUTPUT_OBJECT_INDEX, Poco::UInt8(0));
    setProperty(keys::OUTPUT_PROPERTY_ID, Poco::UInt8(0));
    setProperty(keys::OUTPUT_NUMBER_OF_ELEMENTS, Poco::UInt8(0));
    setProperty(keys::OUTPUT_START_INDEX, Poco::UInt16(0));
    setProperty(keys::OUTPUT_DATA, std::vector<uint8_t>());
}

bool PropertyValueWrite::write(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId,
    uint8_t numberOfElements, uint16_t startIndex, const std::vector<uint8_t>& data, bool verify)
{
    setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    setProperty(keys::INPUT_OBJECT_INDEX, objectIndex);
    setProperty(keys::INPUT_PROPERTY_ID, propertyId);
    setProperty(keys::INPUT_NUMBER_OF_ELEMENTS, numberOfElements);
    setProperty(keys::INPUT_START_INDEX, startIndex);
    setProperty(keys::INPUT_DATA, data);
    setProperty(keys::INPUT_VERIFY_RESPONSE_DATA, verify);
    return execute();
}

// Suits writes of one element only: with a larger numberOfElements the single byte falls below the
// minimum size that validateInputs requires.
bool PropertyValueWrite::write(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId,
    uint8_t numberOfElements, uint16_t startIndex, uint8_t value, bool verify)
{
    return write(individualAddress, objectIndex, propertyId, numberOfElements, startIndex,
        std::vector<uint8_t>(1, value), verify);
}

void PropertyValueWrite::validateInputs()
{
    DeviceService::validateInputs();
    // Has to precede the size check, which uses the element count as its lower bound and relies on
    // it being at least 1.
    PropertyValueRead::validatePropertyInputs(*this);
    const PropertyValueWrite_In in(*this);
    const std::size_t size = in.getData().size();
    const unsigned int usable = getMaxApduDataLength();
    // Not capped at 15 like the element count, because an element may take several bytes. With a
    // usable length of 15 and 2 elements, 2 to 10 bytes are accepted; a length of 5 or less gives
    // 0 and rejects any data.
    const unsigned int maximum = usable > PropertyValueRead::APDU_OVERHEAD ? usable - PropertyValueRead::APDU_OVERHEAD : 0;
    const unsigned int minimum = in.getNumberOfElements();
    if (size == 0 || size < minimum || size > maximum)
        throw InvalidInputParameterException(
            Poco::format("%s (size min=%u max=%u)", keys::INPUT_DATA, minimum, maximum), 0x2005);
}

bool PropertyValueWrite::run()
{
    const PropertyValueWrite_In in(*this);
    // One copy serves both as payload and as the reference for the comparison after the answer.
    const std::vector<uint8_t> data = in.getData();
    knx::PropertyValue_Write_Scaffold request;
    prepareTelegram(request);
    request.setObjectIndex(in.getObjectIndex());
    request.setPropertyId(in.getPropertyId());
    request.setNumberOfElements(in.getNumberOfElements());
    request.setStartIndex(static_cast<uint16_t>(in.getStartIndex()));
    request.setPayload(data);

    knx::PropertyValue_Response_Scaffold response;
    sendAndWaitIf(*this, request, response, [&in, &response] { return matchPropertyValueWriteResponse(in, response); });
    // Stored ahead of the checks, so after a data mismatch "output.Data" still shows what the
    // device returned.
    PropertyValueRead::storeOutputs(*this, response);
    if (response.getNumberOfElements() == 0)
        throw NegativeResponseException(0x200E);
    // With verification off, any matching answer with at least one element counts as success. With
    // it on, length and content must both equal the written data.
    if (in.getVerifyResponseData() && response.getPayload() != data)
        throw DeviceErrorException(Poco::format("Data mismatch, get: %s expected: %s",
                                       utility::toHexString(response.getPayload()), utility::toHexString(data)),
            0x2006);
    return true;
}

// The payload is deliberately not part of the match: an answer with other bytes ends the wait and
// is reported by run as a data mismatch, rather than being ignored.
bool matchPropertyValueWriteResponse(
    const PropertyValueWrite_In& in, const knx::PropertyValue_Response_Scaffold& response)
{
    return matchPropertyValueReadResponse(in, response);
}

} // namespace services
} // namespace lumora
