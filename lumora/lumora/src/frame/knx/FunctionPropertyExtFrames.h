#ifndef Lumora_Frame_Knx_FunctionPropertyExtFrames_INCLUDED
#define Lumora_Frame_Knx_FunctionPropertyExtFrames_INCLUDED

// Extended function property services, 10-bit APCI 0x1D4 to 0x1D6: a
// function property addressed by interface object type, object instance and
// property id (ExtendedPropertyAddress.h, bytes 2-6) rather than by object
// index. The command and the state read carry their data from byte 7 to the
// end; the state response has a return code in byte 7 and its data from
// byte 8. "data" is empty at the minimum length and never interpreted.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum; initialize
// writes the APCI, object instance 1 and property id 1 (interface object
// type, return code and data keep their bytes; OutOfBoundsException on a
// shortened frame, earlier writes stay); toProperties describes the fields,
// "---" for one that cannot be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_FunctionPropertyExtCommand (APCI 0x1D4); at least 7 bytes:
/// "interface_object_type", "object_instance", "property_id", "data".
class FunctionPropertyExtCommand : public AbstractProtocolFrame
{
public:
    FunctionPropertyExtCommand(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_FunctionPropertyExtState_Read (APCI 0x1D5); at least 7 bytes:
/// "interface_object_type", "object_instance", "property_id", "data".
class FunctionPropertyExtStateRead : public AbstractProtocolFrame
{
public:
    FunctionPropertyExtStateRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_FunctionPropertyExtState_Response (APCI 0x1D6); at least 8 bytes:
/// "interface_object_type", "object_instance", "property_id", "return_code", "data".
class FunctionPropertyExtStateResponse : public AbstractProtocolFrame
{
public:
    FunctionPropertyExtStateResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
