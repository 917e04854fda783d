#ifndef Lumora_Frame_Knx_GroupPropValueFrames_INCLUDED
#define Lumora_Frame_Knx_GroupPropValueFrames_INCLUDED

// Group property value services, naming a property by interface object type
// (bytes 2-3, big-endian), object instance (byte 4) and property id (byte 5)
// after the 10-bit APCI; all but the read carry data from byte 6.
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

/// A_GroupPropValue_InfoReport (APCI 0x3EB), at least 6 bytes: "object_type", "object_instance", "property_id",
/// "data".
class GroupPropValueInfoReport : public AbstractProtocolFrame
{
public:
    GroupPropValueInfoReport(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupPropValue_Read (APCI 0x3E8), at least 6 bytes: "object_type", "object_instance", "property_id".
class GroupPropValueRead : public AbstractProtocolFrame
{
public:
    GroupPropValueRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupPropValue_Response (APCI 0x3E9), at least 6 bytes: the read's fields and "data".
class GroupPropValueResponse : public AbstractProtocolFrame
{
public:
    GroupPropValueResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_GroupPropValue_Write (APCI 0x3EA), at least 6 bytes: the read's fields and "data".
class GroupPropValueWrite : public AbstractProtocolFrame
{
public:
    GroupPropValueWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
