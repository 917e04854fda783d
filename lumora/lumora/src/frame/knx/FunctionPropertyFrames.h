#ifndef Lumora_Frame_Knx_FunctionPropertyFrames_INCLUDED
#define Lumora_Frame_Knx_FunctionPropertyFrames_INCLUDED

// Function property services, addressed by object index (byte 2) and
// property id (byte 3) after the 10-bit APCI. The command and the state read
// carry data from byte 4; the positive state response a return code in byte 4
// and data from byte 5; the negative state response (the factory's choice below
// 5 bytes) nothing more. The gateway's remote-control commands are function
// property commands on object index 6, property id 155.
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

/// A_FunctionPropertyCommand (APCI 0x2C7), at least 4 bytes: "object_index", "property_id", "data".
class FunctionPropertyCommand : public AbstractProtocolFrame
{
public:
    FunctionPropertyCommand(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_FunctionPropertyState_Read (APCI 0x2C8), at least 4 bytes: "object_index", "property_id", "data".
class FunctionPropertyStateRead : public AbstractProtocolFrame
{
public:
    FunctionPropertyStateRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_FunctionPropertyState_Response (APCI 0x2C9), at least 5 bytes: "object_index", "property_id", "return_code",
/// "data".
class FunctionPropertyStateResponse : public AbstractProtocolFrame
{
public:
    FunctionPropertyStateResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_FunctionPropertyState_Response without return code and data (APCI 0x2C9), at least 4 bytes: "object_index",
/// "property_id".
class FunctionPropertyStateResponse_Negative : public AbstractProtocolFrame
{
public:
    FunctionPropertyStateResponse_Negative(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
