#ifndef Lumora_Services_Device_FunctionPropertyStateRead_INCLUDED
#define Lumora_Services_Device_FunctionPropertyStateRead_INCLUDED

#include "services/device/FunctionPropertyCommand.h"

namespace lumora {
namespace services {

/// The inputs of a function-property state read (the same as a command's).
class FunctionPropertyStateRead_In : public FunctionPropertyCommand_In
{
public:
    explicit FunctionPropertyStateRead_In(const DeviceService& service);
};

/// Typed view of the outputs of a finished state read.
class FunctionPropertyStateRead_Out : public FunctionPropertyCommand_Out
{
public:
    explicit FunctionPropertyStateRead_Out(const utility::PropertyCollection& service);

    /// "output.Data": the answer's bytes after the return code.
    std::vector<uint8_t> getData() const;
};

/// Reads the state of a function property (A_FunctionPropertyState_Read,
/// answered by A_FunctionPropertyState_Response). Keys as
/// FunctionPropertyCommand, except that "input.Data" must not be empty.
class FunctionPropertyStateRead : public DeviceService
{
public:
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit FunctionPropertyStateRead(const Service& parent);
    ~FunctionPropertyStateRead() override;

    /// Writes the four inputs, then execute.
    bool read(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, const std::vector<uint8_t>& data);

    /// Device-service checks, property id, data size (not empty);
    /// InvalidInputParameterException (0x2005).
    void validateInputs() override;

protected:
    bool run() override;
};

} // namespace services
} // namespace lumora

#endif
