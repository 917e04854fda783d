#ifndef Lumora_Frame_Knx_PropertyDescriptionFrames_INCLUDED
#define Lumora_Frame_Knx_PropertyDescriptionFrames_INCLUDED

// Property description services: the description of one interface object
// property (data type, maximum number of elements, access levels). After the
// 10-bit APCI: byte 2 object index, byte 3 property id, byte 4 property index;
// the response adds byte 5 (bit 7 write enabled, bits 5-0 type), the 12-bit
// maximum number of elements in byte 6 bits 3-0 and byte 7, and byte 8 (read
// access level in bits 7-4, write access level in bits 3-0).
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum length; initialize
// writes the APCI (OutOfBoundsException on a shortened frame, earlier writes
// stay); toProperties describes the fields, "---" for one that cannot be read.
// One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_PropertyDescription_Read (APCI 0x3D8), at least 5 bytes: "object_index", "property_id", "property_index".
class PropertyDescriptionRead : public AbstractProtocolFrame
{
public:
    PropertyDescriptionRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyDescription_Response (APCI 0x3D9), at least 9 bytes: the read's fields, "write_enabled", "type",
/// "max_nr_of_elem", "read_level_access", "write_level_access".
class PropertyDescriptionResponse : public AbstractProtocolFrame
{
public:
    PropertyDescriptionResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
