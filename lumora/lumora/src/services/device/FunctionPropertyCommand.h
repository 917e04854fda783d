#ifndef Lumora_Services_Device_FunctionPropertyCommand_INCLUDED
#define Lumora_Services_Device_FunctionPropertyCommand_INCLUDED

#include "services/DeviceService.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace knx {
class FunctionPropertyState_Response_Scaffold;
}
namespace services {

/// Typed view of the inputs of a function-property service (command or
/// state read); holds a reference to the service, which must outlive it.
class FunctionPropertyCommand_In
{
public:
    explicit FunctionPropertyCommand_In(const DeviceService& service);

    uint16_t getIndividualAddress() const;
    uint8_t getObjectIndex() const;
    uint8_t getPropertyId() const;
    std::vector<uint8_t> getData() const;

private:
    const DeviceService& _service;
};

/// Typed view of the outputs of a finished function-property command.
class FunctionPropertyCommand_Out
{
public:
    explicit FunctionPropertyCommand_Out(const utility::PropertyCollection& service);

    /// "output.ReturnCode" (8-bit).
    uint8_t getReturnCode() const;

protected:
    const utility::PropertyCollection& _service;
};

/// Calls a function property of an interface object of one device
/// (A_FunctionPropertyCommand) and collects its
/// A_FunctionPropertyState_Response. The remote session sends its
/// remote-control commands this way (object 6, property 155, command and
/// parameter as data).
///
/// Inputs "input.ObjectIndex" (0), "input.PropertyId" (1, not 0),
/// "input.Data" (one byte 0x00; may be empty, at most the usable APDU
/// length less 3). Outputs "output.ObjectIndex", "output.PropertyId",
/// "output.ReturnCode", "output.Data". A return code is not judged.
class FunctionPropertyCommand : public DeviceService
{
public:
    /// Bytes of an APDU that are not function data (APCI, object, property).
    static constexpr unsigned int APDU_OVERHEAD = 3;

    explicit FunctionPropertyCommand(ServicePortPtr servicePort);
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit FunctionPropertyCommand(const Service& parent);
    ~FunctionPropertyCommand() override;

    /// Writes the four inputs, then execute.
    bool command(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& data);

    /// Device-service checks, property id, data size (empty allowed);
    /// InvalidInputParameterException (0x2005).
    void validateInputs() override;

    /// Writes the type name and the defaults shared by both services.
    static void initFunctionProperties(Service& service, const std::string& typeName);
    /// Writes the four inputs (address, object index, property id, data).
    static void setFunctionInputs(DeviceService& service, uint16_t individualAddress, uint8_t objectIndex,
        uint8_t propertyId, const std::vector<uint8_t>& data);
    /// Checks property id and data size (empty data only when allowEmpty).
    static void validateFunctionInputs(const DeviceService& service, bool allowEmpty);
    /// Sends request (an A_FunctionPropertyCommand or _State_Read built on
    /// the inputs), waits for the state response and stores the outputs;
    /// NegativeResponseException (0x200E) when it carries no return code.
    template <typename Request>
    static void runFunction(DeviceService& service);

protected:
    bool run() override;
};

/// The answer comes from the device and echoes object index and property id.
bool matchFunctionPropertyResponse(
    const FunctionPropertyCommand_In& in, const knx::FunctionPropertyState_Response_Scaffold& response);

} // namespace services
} // namespace lumora

#endif
