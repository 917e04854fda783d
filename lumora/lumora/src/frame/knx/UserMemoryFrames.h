#ifndef Lumora_Frame_Knx_UserMemoryFrames_INCLUDED
#define Lumora_Frame_Knx_UserMemoryFrames_INCLUDED

// User memory services (10-bit APCI). The read, response and write share
// byte 2 (address extension in bits 7-4, number of bytes in bits 3-0); the
// bit-wise write uses all of byte 2 for its number. All four have the 16-bit
// address in bytes 3-4; all but the read carry data from byte 5.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum length; initialize
// writes the APCI and, for the read, response and write, "number" 1 (OutOfBoundsException on a shortened frame, earlier writes
// stay); toProperties describes the fields, "---" for one that cannot be read.
// One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_UserMemoryBit_Write (APCI 0x2C4), at least 5 bytes: "number", "address", "data".
class UserMemoryBitWrite : public AbstractProtocolFrame
{
public:
    UserMemoryBitWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_UserMemory_Read (APCI 0x2C0), at least 5 bytes: "address_extension", "number", "address".
class UserMemoryRead : public AbstractProtocolFrame
{
public:
    UserMemoryRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_UserMemory_Response (APCI 0x2C1), at least 5 bytes: the read's fields and "data".
class UserMemoryResponse : public AbstractProtocolFrame
{
public:
    UserMemoryResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_UserMemory_Write (APCI 0x2C2), at least 5 bytes: the read's fields and "data".
class UserMemoryWrite : public AbstractProtocolFrame
{
public:
    UserMemoryWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
