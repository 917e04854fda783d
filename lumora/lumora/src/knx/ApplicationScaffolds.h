/*
 * Ties each device service to its message code, APCI and data formatter at compile time. Each
 * class stacks a telegram, ApplicationTelegramScaffold and, where there are fields, an access
 * layer that forwards to the scaffold's data formatter. The classes hold no state of their own: a
 * setter changes the formatter, and bytes appear only when the telegram is written. To send,
 * construct, set addresses and fields, then write; to receive, construct, read, check isValid,
 * then use the getters.
 */
#ifndef Lumora_Knx_ApplicationScaffolds_INCLUDED
#define Lumora_Knx_ApplicationScaffolds_INCLUDED

#include "frame/knx/ApciCode.h"
#include "knx/ApplicationTelegramScaffold.h"
#include "knx/DeviceDescriptorFormatters.h"
#include "knx/FunctionPropertyFormatters.h"
#include "knx/MemoryFormatters.h"
#include "knx/NullFormatter.h"
#include "knx/PropertyValueFormatters.h"
#include "knx/cemi/Frame.h"

namespace lumora {
namespace knx {

/// The application telegrams of the device services: requests are
/// L_Data.req, expected answers L_Data.ind. Short services (device
/// descriptor type, memory byte count) keep their value in the APCI's data
/// bits (setApciData / getApciData).
using RequestTelegram = GenericTelegram<cemi::Frame, frame::knx::mc::L_DATA_REQ, 0, 1>;
using IndicationTelegram = GenericTelegram<cemi::Frame, frame::knx::mc::L_DATA_IND, 0, 1>;

/// Named access to the property-value fields of a scaffold.
template <typename Base>
class PropertyValueAccess : public Base
{
public:
    // Base is a template parameter, so the Base:: prefix is required: without it the compiler
    // would not look for getDataFormatter in the base class.
    uint8_t getObjectIndex() const { return Base::getDataFormatter().getObjectIndex(); }
    void setObjectIndex(uint8_t index) { Base::getDataFormatter().setObjectIndex(index); }
    uint8_t getPropertyId() const { return Base::getDataFormatter().getPropertyId(); }
    void setPropertyId(uint8_t propertyId) { Base::getDataFormatter().setPropertyId(propertyId); }
    uint8_t getNumberOfElements() const { return Base::getDataFormatter().getNumberOfElements(); }
    void setNumberOfElements(uint8_t count) { Base::getDataFormatter().setNumberOfElements(count); }
    uint16_t getStartIndex() const { return Base::getDataFormatter().getStartIndex(); }
    void setStartIndex(uint16_t index) { Base::getDataFormatter().setStartIndex(index); }
};

/// Named access to object index, property id and data.
template <typename Base>
class FunctionPropertyAccess : public Base
{
public:
    uint8_t getObjectIndex() const { return Base::getDataFormatter().getObjectIndex(); }
    void setObjectIndex(uint8_t index) { Base::getDataFormatter().setObjectIndex(index); }
    uint8_t getPropertyId() const { return Base::getDataFormatter().getPropertyId(); }
    void setPropertyId(uint8_t propertyId) { Base::getDataFormatter().setPropertyId(propertyId); }
    // Hands out a reference, so a caller that needs the bytes after the telegram is gone must copy
    // them.
    const std::vector<uint8_t>& getPayload() const { return Base::getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { Base::getDataFormatter().setData(data); }
};

/// Named access to the memory address.
template <typename Base>
class MemoryAccess : public Base
{
public:
    // Only the address is reached here; the byte count travels in the APCI data bits and is read
    // with getApciData.
    uint16_t getAddress() const { return Base::getDataFormatter().getAddress(); }
    void setAddress(uint16_t address) { Base::getDataFormatter().setAddress(address); }
};

// Property services lie outside the group ranges of getAddressTypeForApci, so reset selects
// individual addressing and the caller must supply the device's address as destination.
class PropertyValue_Read_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_PROPERTY_VALUE_READ, PropertyValue_Read_Formatter>>
{
};

// isValid also compares the message code, so the same service arriving as anything but an
// L_Data.ind is rejected.
class PropertyValue_Response_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<IndicationTelegram, frame::knx::apci::A_PROPERTY_VALUE_RESPONSE, PropertyValue_Data_Formatter>>
{
public:
    // The base is a concrete specialization here, so getDataFormatter needs no Base:: prefix,
    // unlike in the access templates.
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

// Shares its data formatter with the response; message code and APCI are what tell the two apart.
class PropertyValue_Write_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_PROPERTY_VALUE_WRITE, PropertyValue_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class FunctionPropertyCommand_Scaffold
    : public FunctionPropertyAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_FUNCTION_PROPERTY_COMMAND, FunctionPropertyCommand_Formatter>>
{
};

// Uses the same data formatter as the command, so only the APCI check in isValid separates a state
// read from a command.
class FunctionPropertyState_Read_Scaffold
    : public FunctionPropertyAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_FUNCTION_PROPERTY_STATE_READ, FunctionPropertyCommand_Formatter>>
{
};

class FunctionPropertyState_Response_Scaffold
    : public FunctionPropertyAccess<
          ApplicationTelegramScaffold<IndicationTelegram, frame::knx::apci::A_FUNCTION_PROPERTY_STATE_RESPONSE, FunctionPropertyState_Response_Formatter>>
{
public:
    // Ask this before getReturnCode, because presence is reported separately from the value.
    bool hasReturnCode() const { return getDataFormatter().hasReturnCode(); }
    uint8_t getReturnCode() const { return getDataFormatter().getReturnCode(); }
};

// The descriptor type sits in the APCI data bits, while getApci yields the base code, so isValid
// holds whichever type is requested.
class DeviceDescriptor_Read_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_DEVICE_DESCRIPTOR_READ, NullFormatter>
{
};

class DeviceDescriptor_Response_Scaffold
    : public ApplicationTelegramScaffold<IndicationTelegram, frame::knx::apci::A_DEVICE_DESCRIPTOR_RESPONSE, DeviceDescriptor_Response_Formatter>
{
public:
    // Not const, because the descriptor formatter is run through its write path to produce the
    // bytes; the result is a new vector.
    std::vector<uint8_t> getDescriptorData() { return getDataFormatter().getDescriptorData(); }
};

// A request needs two settings: setAddress for the start and setApciData for the number of bytes,
// for example 4 to read four bytes.
class Memory_Read_Scaffold : public MemoryAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_MEMORY_READ, Memory_Read_Formatter>>
{
};

class Memory_Response_Scaffold
    : public MemoryAccess<ApplicationTelegramScaffold<IndicationTelegram, frame::knx::apci::A_MEMORY_RESPONSE, Memory_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    // Changes the data only. The byte count in the APCI is separate, so a four-byte payload also
    // needs setApciData(4).
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class Memory_Write_Scaffold : public MemoryAccess<ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_MEMORY_WRITE, Memory_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    // As in the response, the count is not derived from the payload here; set it with setApciData.
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class RestartType0_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_RESTART, NullFormatter>
{
};

// Its APCI 0x100 is in the group ranges, so reset gives address type 1. With destination 0, the
// value after reset, isBroadcast is true and the request reaches every device.
class IndividualAddress_Read_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, frame::knx::apci::A_INDIVIDUAL_ADDRESS_READ, NullFormatter>
{
};

// There is no data to parse: the answering device's address is the frame's source, read with
// getSource.
class IndividualAddress_Response_Scaffold : public ApplicationTelegramScaffold<IndicationTelegram, frame::knx::apci::A_INDIVIDUAL_ADDRESS_RESPONSE, NullFormatter>
{
};

} // namespace knx
} // namespace lumora

#endif
