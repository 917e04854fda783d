#ifndef Lumora_Frame_Knx_PropertyExtValueFrames_INCLUDED
#define Lumora_Frame_Knx_PropertyExtValueFrames_INCLUDED

// Extended property value services, 10-bit APCI 0x1CC to 0x1D1: a property
// addressed by interface object type, object instance and property id
// (ExtendedPropertyAddress.h, bytes 2-6), then the number of elements (all of
// byte 7, "nr_of_elem") and the 16-bit start index (bytes 8-9,
// "start_index"). Unlike the non-extended property value frames no bit of
// byte 7 belongs to the start index. After this ten-byte header the read
// carries nothing, the confirmed-write response a return code (byte 10), and
// the other four their element data from byte 10 to the end ("data", empty
// at the minimum length, never interpreted).
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum; initialize
// writes the APCI, object instance 1, property id 1, number of elements 1 and
// start index 1 (interface object type, return code and data keep their
// bytes; OutOfBoundsException on a shortened frame, earlier writes stay);
// toProperties describes the fields, "---" for one that cannot be read. One
// thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_PropertyExtValue_Read (APCI 0x1CC); at least 10 bytes: the address,
/// "nr_of_elem", "start_index".
class PropertyExtValueRead : public AbstractProtocolFrame
{
public:
    PropertyExtValueRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtValue_Response (APCI 0x1CD); at least 10 bytes: the read's
/// keys and "data".
class PropertyExtValueResponse : public AbstractProtocolFrame
{
public:
    PropertyExtValueResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtValue_WriteCon (APCI 0x1CE); at least 10 bytes: the read's
/// keys and "data".
class PropertyExtValueWriteCon : public AbstractProtocolFrame
{
public:
    PropertyExtValueWriteCon(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtValue_WriteConRes (APCI 0x1CF); at least 11 bytes: the read's
/// keys and "return_code" (no "data").
class PropertyExtValueWriteConRes : public AbstractProtocolFrame
{
public:
    PropertyExtValueWriteConRes(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtValue_WriteUnCon (APCI 0x1D0); at least 10 bytes: the read's
/// keys and "data".
class PropertyExtValueWriteUnCon : public AbstractProtocolFrame
{
public:
    PropertyExtValueWriteUnCon(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_PropertyExtValue_InfoReport (APCI 0x1D1); at least 10 bytes: the read's
/// keys and "data".
class PropertyExtValueInfoReport : public AbstractProtocolFrame
{
public:
    PropertyExtValueInfoReport(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
