#ifndef Lumora_Services_Device_MemoryWrite_INCLUDED
#define Lumora_Services_Device_MemoryWrite_INCLUDED

#include "services/DeviceService.h"

#include <vector>

namespace lumora {
namespace services {

/// Writes up to 63 bytes of device memory with A_Memory_Write and can verify
/// the write, by the device's own answer (verify mode) or by reading the
/// memory back.
///
/// Inputs "input.Address" (0, at most 0xFFFF), "input.Data" (one byte
/// 0x00; 1 to the byte limit of MemoryRead), "input.VerifyPrincipleWritting"
/// (true: check after the write), "input.DeviceSupportsVerifyMode" (false:
/// the device answers writes with A_Memory_Response), "input.VerifyResponseData"
/// (true: the check compares count and bytes, not only the address).
/// Outputs "output.Address", "output.Number", "output.Data" of the answer or
/// the read-back.
class MemoryWrite : public DeviceService
{
public:
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit MemoryWrite(const Service& parent);
    ~MemoryWrite() override;

    /// Writes "input.IndividualAddress", "input.Address", "input.Data",
    /// "input.DeviceSupportsVerifyMode", "input.VerifyResponseData", then
    /// execute ("input.VerifyPrincipleWritting" keeps its value).
    bool write(uint16_t individualAddress, uint32_t address, const std::vector<uint8_t>& data,
        bool deviceSupportsVerifyMode, bool verifyResponseData);

    /// Device-service checks, address, data size; InvalidInputParameterException (0x2005).
    void validateInputs() override;

    /// Reads the written range back with a MemoryRead sub-service and copies
    /// its outputs into this service's; its errors propagate.
    void readBack();

protected:
    /// NegativeResponseException (0x200E) for count 0; DeviceErrorException
    /// (0x2006) "Address mismatch", "Number mismatch, get: %u expected: %u",
    /// "Data mismatch, get: %s expected: %s".
    bool run() override;

private:
    void verify();
};

} // namespace services
} // namespace lumora

#endif
