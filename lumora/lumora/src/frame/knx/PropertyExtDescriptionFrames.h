#ifndef Lumora_Frame_Knx_PropertyExtDescriptionFrames_INCLUDED
#define Lumora_Frame_Knx_PropertyExtDescriptionFrames_INCLUDED

// Extended property description services, 10-bit APCI 0x1D2 (read) and
// 0x1D3 (response): a property addressed by interface object type, object
// instance and property id (ExtendedPropertyAddress.h, bytes 2-6), then byte
// 7 bits 7-4 the description type and byte 7 bits 3-0 with byte 8 the 12-bit
// property index. The response adds the property's datapoint type (main and
// sub number, 16 bits each), the write-enabled flag (byte 13 bit 7; bit 6 is
// not described), the property data type "pdt" (byte 13 bits 5-0), the
// maximum number of elements (all 16 bits of bytes 14-15) and the read and
// write access levels (byte 16 high and low nibble). All bare numbers.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum; initialize
// writes the APCI, object instance 1, property id 1, description type 0 and
// property index 1 (the interface object type and the response's bytes 9-16
// keep their bytes; OutOfBoundsException on a shortened frame, earlier writes
// stay); toProperties describes the fields, "---" for one that cannot be
// read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_PropertyExtDescription_Read (APCI 0x1D2); at least 9 bytes:
/// "interface_object_type", "object_instance", "property_id", "description_type", "property_index".
class PropertyExtDescriptionRead : public AbstractProtocolFrame
{
public:
    PropertyExtDescriptionRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtDescription_Response (APCI 0x1D3); at least 17 bytes: the
/// read's keys, then "main_dpt", "sub_dpt", "write_enabled", "pdt",
/// "max_nr_of_elem", "read_level_access", "write_level_access".
class PropertyExtDescriptionResponse : public AbstractProtocolFrame
{
public:
    PropertyExtDescriptionResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
