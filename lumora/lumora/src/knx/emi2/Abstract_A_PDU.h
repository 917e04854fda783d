#ifndef Lumora_Knx_Emi2_Abstract_A_PDU_INCLUDED
#define Lumora_Knx_Emi2_Abstract_A_PDU_INCLUDED

#include "frame/knx/ApciCode.h"
#include "knx/DeviceDescriptorFormatters.h"
#include "knx/Formatter.h"
#include "knx/MemoryFormatters.h"
#include "knx/NullFormatter.h"
#include "knx/PropertyValueFormatters.h"

#include <cstdint>

namespace lumora {
namespace knx {
namespace emi2 {

/// An application PDU without its APCI: the service's data formatter as its
/// child, and the six data bits a short APCI carries.
class Abstract_A_PDU : public Formatter
{
public:
    /// The PDU's 10-bit APCI; 0 here.
    virtual uint16_t getApci() const { return 0; }

    uint8_t apciData = 0;
};

/// A PDU of service A with the data formatter D.
template <typename D, uint16_t A>
class A_PDU_Scaffold : public Abstract_A_PDU
{
public:
    A_PDU_Scaffold() { add(&_data); }
    uint16_t getApci() const override { return A; }
    D& getDataFormatter() { return _data; }
    const D& getDataFormatter() const { return _data; }

private:
    D _data;
};

/// Device-descriptor services: the descriptor type travels in apciData.
template <typename D, uint16_t A>
class A_GenericDeviceDescriptor_PDU_Scaffold : public A_PDU_Scaffold<D, A>
{
};

/// Memory services: the byte count travels in apciData.
template <typename D, uint16_t A>
class A_GenericMemory_PDU_Scaffold : public A_PDU_Scaffold<D, A>
{
};

using A_Restart_PDU = A_PDU_Scaffold<NullFormatter, frame::knx::apci::A_RESTART>;
using A_DeviceDescriptor_Read_PDU = A_GenericDeviceDescriptor_PDU_Scaffold<NullFormatter, frame::knx::apci::A_DEVICE_DESCRIPTOR_READ>;
using A_DeviceDescriptor_Response_PDU = A_GenericDeviceDescriptor_PDU_Scaffold<DeviceDescriptorType0_Formatter, frame::knx::apci::A_DEVICE_DESCRIPTOR_RESPONSE>;
using A_PropertyValue_Read_PDU = A_PDU_Scaffold<PropertyValue_Read_Formatter, frame::knx::apci::A_PROPERTY_VALUE_READ>;
using A_PropertyValue_Response_PDU = A_PDU_Scaffold<PropertyValue_Data_Formatter, frame::knx::apci::A_PROPERTY_VALUE_RESPONSE>;
using A_PropertyValue_Write_PDU = A_PDU_Scaffold<PropertyValue_Data_Formatter, frame::knx::apci::A_PROPERTY_VALUE_WRITE>;
using A_Memory_Read_PDU = A_GenericMemory_PDU_Scaffold<Memory_Read_Formatter, frame::knx::apci::A_MEMORY_READ>;
using A_Memory_Response_PDU = A_GenericMemory_PDU_Scaffold<Memory_Data_Formatter, frame::knx::apci::A_MEMORY_RESPONSE>;
using A_Memory_Write_PDU = A_GenericMemory_PDU_Scaffold<Memory_Data_Formatter, frame::knx::apci::A_MEMORY_WRITE>;

} // namespace emi2
} // namespace knx
} // namespace lumora

#endif
