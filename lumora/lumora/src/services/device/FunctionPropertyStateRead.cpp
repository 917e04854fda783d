/*
 * Reads the state of a function property by reusing the static steps of FunctionPropertyCommand
 * for defaults, inputs, checks and the exchange. What it adds is its own type name, the state-read
 * request, the ban on empty data and a view that also returns the answer's data.
 */
#include "services/device/FunctionPropertyStateRead.h"

#include "connector/SdkKeys.h"
#include "knx/ApplicationScaffolds.h"

namespace lumora {
namespace services {

FunctionPropertyStateRead_In::FunctionPropertyStateRead_In(const DeviceService& service)
    : FunctionPropertyCommand_In(service)
{
}

FunctionPropertyStateRead_Out::FunctionPropertyStateRead_Out(const utility::PropertyCollection& service)
    : FunctionPropertyCommand_Out(service)
{
}

std::vector<uint8_t> FunctionPropertyStateRead_Out::getData() const
{
    return _service.getProperty(keys::OUTPUT_DATA).extract<std::vector<uint8_t>>();
}

FunctionPropertyStateRead::FunctionPropertyStateRead(const Service& parent) : DeviceService(parent.getServicePort())
{
    FunctionPropertyCommand::initFunctionProperties(*this, keys::FUNCTION_PROPERTY_STATE_READ_TYPE_NAME);
    copyInputs(parent, *this);
}

FunctionPropertyStateRead::~FunctionPropertyStateRead() = default;

bool FunctionPropertyStateRead::read(
    uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& data)
{
    FunctionPropertyCommand::setFunctionInputs(*this, individualAddress, objectIndex, propertyId, data);
    return execute();
}

void FunctionPropertyStateRead::validateInputs()
{
    DeviceService::validateInputs();
    // false refuses empty data. The default of one zero byte passes if at least four APDU bytes
    // are usable, since three are overhead.
    FunctionPropertyCommand::validateFunctionInputs(*this, false);
}

bool FunctionPropertyStateRead::run()
{
    // Links against the explicit instantiation in FunctionPropertyCommand.cpp.
    FunctionPropertyCommand::runFunction<knx::FunctionPropertyState_Read_Scaffold>(*this);
    return true;
}

} // namespace services
} // namespace lumora
