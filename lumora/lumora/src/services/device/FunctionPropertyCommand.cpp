/*
 * Calls a function property of a device and holds the steps that the command and the state read
 * share. Inputs and outputs live as properties of the service, and the view classes read them
 * through a reference. A call writes the inputs and executes; validation checks property id and
 * data size, and runFunction builds the request, waits for the matching state response and copies
 * it into the outputs. These shared steps are static and take the service as an argument, so a
 * service that does not derive from FunctionPropertyCommand can use them.
 */
#include "services/device/FunctionPropertyCommand.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"
#include "services/ServicesException.h"

namespace lumora {
namespace services {

FunctionPropertyCommand_In::FunctionPropertyCommand_In(const DeviceService& service) : _service(service)
{
}

uint16_t FunctionPropertyCommand_In::getIndividualAddress() const
{
    return _service.getIndividualAddress();
}

uint8_t FunctionPropertyCommand_In::getObjectIndex() const
{
    return _service.getAs<Poco::UInt8>(keys::INPUT_OBJECT_INDEX);
}

uint8_t FunctionPropertyCommand_In::getPropertyId() const
{
    return _service.getAs<Poco::UInt8>(keys::INPUT_PROPERTY_ID);
}

std::vector<uint8_t> FunctionPropertyCommand_In::getData() const
{
    // extract converts nothing: the property must hold exactly a vector of uint8_t, which is what
    // the defaults and setFunctionInputs store.
    return _service.getProperty(keys::INPUT_DATA).extract<std::vector<uint8_t>>();
}

FunctionPropertyCommand_Out::FunctionPropertyCommand_Out(const utility::PropertyCollection& service)
    : _service(service)
{
}

uint8_t FunctionPropertyCommand_Out::getReturnCode() const
{
    return _service.getAs<Poco::UInt8>(keys::OUTPUT_RETURN_CODE);
}

FunctionPropertyCommand::FunctionPropertyCommand(ServicePortPtr servicePort) : DeviceService(std::move(servicePort))
{
    initFunctionProperties(*this, keys::FUNCTION_PROPERTY_COMMAND_TYPE_NAME);
}

FunctionPropertyCommand::FunctionPropertyCommand(const Service& parent) : DeviceService(parent.getServicePort())
{
    initFunctionProperties(*this, keys::FUNCTION_PROPERTY_COMMAND_TYPE_NAME);
    copyInputs(parent, *this);
}

FunctionPropertyCommand::~FunctionPropertyCommand() = default;

void FunctionPropertyCommand::initFunctionProperties(Service& service, const std::string& typeName)
{
    service.setProperty(keys::SERVICE_TYPE, typeName);
    service.setProperty(keys::INPUT_OBJECT_INDEX, Poco::UInt8(0));
    // The default is 1 because validateFunctionInputs refuses 0.
    service.setProperty(keys::INPUT_PROPERTY_ID, Poco::UInt8(1));
    // The parentheses mean one byte of value 0; braces would make two bytes, 1 and 0.
    service.setProperty(keys::INPUT_DATA, std::vector<uint8_t>(1, 0));
    service.setProperty(keys::OUTPUT_OBJECT_INDEX, Poco::UInt8(0));
    service.setProperty(keys::OUTPUT_PROPERTY_ID, Poco::UInt8(0));
    service.setProperty(keys::OUTPUT_RETURN_CODE, Poco::UInt8(0));
    service.setProperty(keys::OUTPUT_DATA, std::vector<uint8_t>());
}

bool FunctionPropertyCommand::command(
    uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& data)
{
    setFunctionInputs(*this, individualAddress, objectIndex, propertyId, data);
    return execute();
}

void FunctionPropertyCommand::setFunctionInputs(DeviceService& service, uint16_t individualAddress,
    uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& data)
{
    service.setProperty(keys::INPUT_INDIVIDUAL_ADDRESS, individualAddress);
    service.setProperty(keys::INPUT_OBJECT_INDEX, objectIndex);
    service.setProperty(keys::INPUT_PROPERTY_ID, propertyId);
    service.setProperty(keys::INPUT_DATA, data);
}

void FunctionPropertyCommand::validateFunctionInputs(const DeviceService& service, bool allowEmpty)
{
    const FunctionPropertyCommand_In in(service);
    if (in.getPropertyId() == 0)
        throw InvalidInputParameterException(keys::INPUT_PROPERTY_ID, 0x2005);
    const unsigned int usable = service.getMaxApduDataLength();
    // Below four usable bytes no data byte fits.
    const std::size_t maximum = usable > APDU_OVERHEAD ? usable - APDU_OVERHEAD : 0;
    const std::size_t size = in.getData().size();
    // With a maximum of 0, a command can still go out with empty data, but a caller that forbids
    // empty data is refused for every size.
    if ((size == 0 && !allowEmpty) || size > maximum)
        throw InvalidInputParameterException(keys::INPUT_DATA, 0x2005);
}

void FunctionPropertyCommand::validateInputs()
{
    DeviceService::validateInputs();
    validateFunctionInputs(*this, true);
}

// Request is the only difference between the two services: both send object index, property id and
// payload, and both are answered by the same response type.
template <typename Request>
void FunctionPropertyCommand::runFunction(DeviceService& service)
{
    const FunctionPropertyCommand_In in(service);
    Request request;
    service.prepareTelegram(request);
    request.setObjectIndex(in.getObjectIndex());
    request.setPropertyId(in.getPropertyId());
    request.setPayload(in.getData());

    knx::FunctionPropertyState_Response_Scaffold response;
    // The lambda holds references to two locals, which is sound as long as it is used only during
    // this call. The view reads the properties afresh at each check, so the inputs must not change
    // while waiting.
    sendAndWaitIf(service, request, response, [&in, &response] { return matchFunctionPropertyResponse(in, response); });
    service.setProperty(keys::OUTPUT_OBJECT_INDEX, response.getObjectIndex());
    service.setProperty(keys::OUTPUT_PROPERTY_ID, response.getPropertyId());
    service.setProperty(keys::OUTPUT_RETURN_CODE, response.getReturnCode());
    service.setProperty(keys::OUTPUT_DATA, response.getPayload());
    // Checked after the outputs are stored, so they already hold this answer's fields when the
    // exception leaves.
    if (!response.hasReturnCode())
        throw NegativeResponseException(0x200E);
}

// The template's body is visible only in this source file, so each request type used elsewhere
// needs an instantiation here; without the second line the state read would not link.
template void FunctionPropertyCommand::runFunction<knx::FunctionPropertyCommand_Scaffold>(DeviceService&);
template void FunctionPropertyCommand::runFunction<knx::FunctionPropertyState_Read_Scaffold>(DeviceService&);

bool FunctionPropertyCommand::run()
{
    runFunction<knx::FunctionPropertyCommand_Scaffold>(*this);
    return true;
}

bool matchFunctionPropertyResponse(
    const FunctionPropertyCommand_In& in, const knx::FunctionPropertyState_Response_Scaffold& response)
{
    // Validity comes first, so the fields of an invalid telegram are not compared. For a request
    // to object 6, property 155, an answer from the same device for property 154 does not match,
    // and neither does one from another device.
    return response.isValid() && response.getSource() == in.getIndividualAddress()
        && response.getObjectIndex() == in.getObjectIndex() && response.getPropertyId() == in.getPropertyId();
}

} // namespace services
} // namespace lumora
