#ifndef Lumora_Services_Device_PropertyValueWrite_INCLUDED
#define Lumora_Services_Device_PropertyValueWrite_INCLUDED

#include "services/device/PropertyValueRead.h"

namespace lumora {
namespace services {

/// The inputs of a property-value write: the read inputs plus the data and
/// the verify flag.
class PropertyValueWrite_In : public PropertyValueRead_In
{
public:
    explicit PropertyValueWrite_In(const DeviceService& service);

    std::vector<uint8_t> getData() const;
    bool getVerifyResponseData() const;
};

/// Writes elements of an interface-object property of one device
/// (A_PropertyValue_Write, answered by A_PropertyValue_Response).
///
/// Inputs as PropertyValueRead (start index 16-bit), plus "input.Data"
/// (one byte 0x00; at least one byte per element, at most the usable APDU
/// length less 5) and "input.VerifyResponseData" (true: the data echoed by
/// the device must equal the data written). Outputs as PropertyValueRead.
class PropertyValueWrite : public DeviceService
{
public:
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit PropertyValueWrite(const Service& parent);
    ~PropertyValueWrite() override;

    /// Writes the inputs, then execute.
    bool write(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, uint8_t numberOfElements,
        uint16_t startIndex, const std::vector<uint8_t>& data, bool verify);
    /// The same with one data byte.
    bool write(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, uint8_t numberOfElements,
        uint16_t startIndex, uint8_t value, bool verify);

    /// The read checks, then the data size; InvalidInputParameterException (0x2005).
    void validateInputs() override;

protected:
    /// Sends the write and waits for the answer. NegativeResponseException
    /// (0x200E) for no elements; DeviceErrorException (0x2006) "Data
    /// mismatch, get: .. expected: .." when verifying and the echo differs.
    bool run() override;

private:
    void initProperties();
};

/// The same match as for a read.
bool matchPropertyValueWriteResponse(
    const PropertyValueWrite_In& in, const knx::PropertyValue_Response_Scaffold& response);

} // namespace services
} // namespace lumora

#endif
