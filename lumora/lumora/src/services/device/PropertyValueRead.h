#ifndef Lumora_Services_Device_PropertyValueRead_INCLUDED
#define Lumora_Services_Device_PropertyValueRead_INCLUDED

#include "services/DeviceService.h"

#include <cstdint>
#include <vector>

namespace lumora {
namespace knx {
class PropertyValue_Response_Scaffold;
}
namespace services {

/// Typed view of the inputs of a property-value service (read or write);
/// holds a reference to the service, which must outlive it.
class PropertyValueRead_In
{
public:
    explicit PropertyValueRead_In(const DeviceService& service);

    uint16_t getIndividualAddress() const;
    uint8_t getObjectIndex() const;
    uint8_t getPropertyId() const;
    uint8_t getNumberOfElements() const;
    /// "input.StartIndex" (8-bit by default, 16-bit when set by read).
    unsigned int getStartIndex() const;

protected:
    const DeviceService& _service;
};

/// Typed view of the outputs of a finished property-value service.
class PropertyValueRead_Out
{
public:
    explicit PropertyValueRead_Out(const utility::PropertyCollection& service);

    /// "output.Data"; Poco errors "Can not extract empty value." when empty,
    /// "Can not convert %s to %s." when it holds another type.
    std::vector<uint8_t> getData() const;

private:
    const utility::PropertyCollection& _service;
};

/// Reads elements of an interface-object property of one device
/// (A_PropertyValue_Read, answered by A_PropertyValue_Response).
///
/// Inputs "input.ObjectIndex" (0), "input.PropertyId" (1, not 0),
/// "input.NumberOfElements" (1, 1 to the element limit: usable APDU length
/// less 5, at most 15), "input.StartIndex" (0, at most 4095). Outputs echo
/// the answer: "output.ObjectIndex", "output.PropertyId",
/// "output.NumberOfElements", "output.StartIndex", "output.Data".
/// Answers from other devices or for another object, property or start
/// index are ignored (the wait goes on until "input.timeout").
class PropertyValueRead : public DeviceService
{
public:
    static constexpr unsigned int MAX_ELEMENTS = 15;
    static constexpr unsigned int MAX_START_INDEX = 0xFFF;
    /// Bytes of an APDU that are not element data (APCI, object, property, count/index).
    static constexpr unsigned int APDU_OVERHEAD = 5;

    explicit PropertyValueRead(ServicePortPtr servicePort);
    /// Sub-service: the parent's service port and, after the defaults, its inputs.
    explicit PropertyValueRead(const Service& parent);
    ~PropertyValueRead() override;

    /// Writes the five inputs (start index as 16-bit), then execute.
    bool read(uint16_t individualAddress, uint8_t objectIndex, uint8_t propertyId, uint8_t numberOfElements,
        uint16_t startIndex);

    /// Device-service checks, property id, element count, start index;
    /// InvalidInputParameterException (0x2005).
    void validateInputs() override;

    /// The element limit for a usable APDU length (0 below 6).
    static unsigned int getElementLimit(unsigned int usableLength);
    /// Checks property id, element count and start index of service.
    static void validatePropertyInputs(const DeviceService& service);
    /// Stores the five outputs of response into service.
    static void storeOutputs(Service& service, const knx::PropertyValue_Response_Scaffold& response);

protected:
    /// Sends the read and waits for the answer; NegativeResponseException
    /// (0x200E) when it returns no element.
    bool run() override;

private:
    void initProperties();
};

/// The answer comes from the device and echoes object index, property id
/// and start index of the request (the element count is not compared).
bool matchPropertyValueReadResponse(const PropertyValueRead_In& in, const knx::PropertyValue_Response_Scaffold& response);

} // namespace services
} // namespace lumora

#endif
