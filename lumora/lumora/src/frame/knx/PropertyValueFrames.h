#ifndef Lumora_Frame_Knx_PropertyValueFrames_INCLUDED
#define Lumora_Frame_Knx_PropertyValueFrames_INCLUDED

// Property value services: an interface object property read or written by
// object index and property id. Layout after the 10-bit APCI: byte 2 object
// index, byte 3 property id, byte 4 bits 7-4 number of elements, byte 4 bits
// 3-0 and byte 5 the 12-bit start index, bytes 6.. the element data.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below 6 bytes; initialize writes
// the APCI, "nr_of_elem" 1 and "start_index" 1 (OutOfBoundsException on a
// shortened frame, earlier writes stay); toProperties describes the fields,
// "---" for one that cannot be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_PropertyValue_Read (APCI 0x3D5): "object_index", "property_id", "nr_of_elem", "start_index".
class PropertyValueRead : public AbstractProtocolFrame
{
public:
    PropertyValueRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyValue_Response (APCI 0x3D6): the read's fields and "data" from byte 6.
class PropertyValueResponse : public AbstractProtocolFrame
{
public:
    PropertyValueResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyValue_Write (APCI 0x3D7): the read's fields and "data" from byte 6.
class PropertyValueWrite : public AbstractProtocolFrame
{
public:
    PropertyValueWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
