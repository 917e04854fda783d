#ifndef Lumora_Services_Device_MemoryRead_INCLUDED
#define Lumora_Services_Device_MemoryRead_INCLUDED

#include "services/DeviceService.h"

#include <vector>

namespace lumora {
namespace knx {
class Memory_Response_Scaffold;
}
namespace services {

/// Typed view of the outputs of a finished memory read or write.
class MemoryRead_Out
{
public:
    explicit MemoryRead_Out(const utility::PropertyCollection& service);

    /// "output.Address" (32-bit).
    uint32_t getAddress() const;
    /// "output.Number" (8-bit).
    uint8_t getNumber() const;
    /// "output.Data"; Poco errors for an empty value or another type.
    std::vector<uint8_t> getData() const;

private:
    const utility::PropertyCollection& _service;
};

/// Reads up to 63 bytes of device memory with A_Memory_Read.
///
/// Inputs "input.Address" (0, at most 0xFFFF) and "input.Number" (1, 1 to
/// the byte limit: usable APDU length less 3, at most 63). Outputs
/// "output.Address", "output.Number" and "output.Data" of the answer,
/// written before the answer is checked.
class MemoryRead : public DeviceService
{
public:
    static constexpr unsigned int MaxStartAddress = 0xFFFF;
    static constexpr unsigned int MAX_BYTES = 63;
    /// Bytes of an APDU that are not memory data (APCI with count, address).
    static constexpr unsigned int APDU_OVERHEAD = 3;

    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit MemoryRead(const Service& parent);
    ~MemoryRead() override;

    /// Writes "input.IndividualAddress", "input.Address", "input.Number", then execute.
    bool read(uint16_t individualAddress, uint32_t address, uint8_t number);

    /// Device-service checks, address, byte count; InvalidInputParameterException (0x2005).
    void validateInputs() override;

    /// The byte limit for a usable APDU length (0 below 4).
    static unsigned int getByteLimit(unsigned int usableLength);
    /// Stores address, count and data of response into service.
    static void storeOutputs(Service& service, const knx::Memory_Response_Scaffold& response);

protected:
    /// NegativeResponseException (0x200E) " (e.g. Memory access denied)"
    /// for count 0; DeviceErrorException (0x2006) "Address mismatch",
    /// "Number mismatch", or "Data size mismatch, ..." when the answer
    /// carries fewer bytes than its count.
    bool run() override;
};

} // namespace services
} // namespace lumora

#endif
