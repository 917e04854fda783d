#ifndef Lumora_Knx_ApplicationScaffolds_INCLUDED
#define Lumora_Knx_ApplicationScaffolds_INCLUDED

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
using RequestTelegram = GenericTelegram<cemi::Frame, 0x11, 0, 1>;
using IndicationTelegram = GenericTelegram<cemi::Frame, 0x29, 0, 1>;

/// Named access to the property-value fields of a scaffold.
template <typename Base>
class PropertyValueAccess : public Base
{
public:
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
    const std::vector<uint8_t>& getPayload() const { return Base::getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { Base::getDataFormatter().setData(data); }
};

/// Named access to the memory address.
template <typename Base>
class MemoryAccess : public Base
{
public:
    uint16_t getAddress() const { return Base::getDataFormatter().getAddress(); }
    void setAddress(uint16_t address) { Base::getDataFormatter().setAddress(address); }
};

class PropertyValue_Read_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<RequestTelegram, 0x3D5, PropertyValue_Read_Formatter>>
{
};

class PropertyValue_Response_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<IndicationTelegram, 0x3D6, PropertyValue_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class PropertyValue_Write_Scaffold
    : public PropertyValueAccess<ApplicationTelegramScaffold<RequestTelegram, 0x3D7, PropertyValue_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class FunctionPropertyCommand_Scaffold
    : public FunctionPropertyAccess<ApplicationTelegramScaffold<RequestTelegram, 0x2C7, FunctionPropertyCommand_Formatter>>
{
};

class FunctionPropertyState_Read_Scaffold
    : public FunctionPropertyAccess<ApplicationTelegramScaffold<RequestTelegram, 0x2C8, FunctionPropertyCommand_Formatter>>
{
};

class FunctionPropertyState_Response_Scaffold
    : public FunctionPropertyAccess<
          ApplicationTelegramScaffold<IndicationTelegram, 0x2C9, FunctionPropertyState_Response_Formatter>>
{
public:
    bool hasReturnCode() const { return getDataFormatter().hasReturnCode(); }
    uint8_t getReturnCode() const { return getDataFormatter().getReturnCode(); }
};

class DeviceDescriptor_Read_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, 0x300, NullFormatter>
{
};

class DeviceDescriptor_Response_Scaffold
    : public ApplicationTelegramScaffold<IndicationTelegram, 0x340, DeviceDescriptor_Response_Formatter>
{
public:
    std::vector<uint8_t> getDescriptorData() { return getDataFormatter().getDescriptorData(); }
};

class Memory_Read_Scaffold : public MemoryAccess<ApplicationTelegramScaffold<RequestTelegram, 0x200, Memory_Read_Formatter>>
{
};

class Memory_Response_Scaffold
    : public MemoryAccess<ApplicationTelegramScaffold<IndicationTelegram, 0x240, Memory_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class Memory_Write_Scaffold : public MemoryAccess<ApplicationTelegramScaffold<RequestTelegram, 0x280, Memory_Data_Formatter>>
{
public:
    const std::vector<uint8_t>& getPayload() const { return getDataFormatter().getData(); }
    void setPayload(const std::vector<uint8_t>& data) { getDataFormatter().setData(data); }
};

class RestartType0_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, 0x380, NullFormatter>
{
};

class IndividualAddress_Read_Scaffold : public ApplicationTelegramScaffold<RequestTelegram, 0x100, NullFormatter>
{
};

class IndividualAddress_Response_Scaffold : public ApplicationTelegramScaffold<IndicationTelegram, 0x140, NullFormatter>
{
};

} // namespace knx
} // namespace lumora

#endif
