#ifndef Lumora_Frame_Knx_MemoryFrames_INCLUDED
#define Lumora_Frame_Knx_MemoryFrames_INCLUDED

// Memory services. The read, response and write have the 4-bit APCI (8, 9,
// 10; "apci" is that code) with the 6-bit number of bytes in byte 1 bits 5-0,
// the 16-bit address in bytes 2-3 and the memory bytes from byte 4. The
// bit-wise write has the 10-bit APCI 0x3D0 and packs its fields bit by bit:
// number in byte 2 bits 7-2, the 16-bit address in byte 2 bits 1-0, byte 3 and
// byte 4 bits 7-2, and its data from byte 4 (byte 4 serves both).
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

/// A_MemoryBit_Write (APCI 0x3D0), at least 5 bytes: "number", "address", "data" (from byte 4, so one byte at the
/// minimum).
class MemoryBitWrite : public AbstractProtocolFrame
{
public:
    MemoryBitWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Memory_Read (4-bit APCI 8), at least 4 bytes: "number", "address".
class MemoryRead : public AbstractProtocolFrame
{
public:
    MemoryRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Memory_Response (4-bit APCI 9), at least 4 bytes: "number", "address", "data".
class MemoryResponse : public AbstractProtocolFrame
{
public:
    MemoryResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Memory_Write (4-bit APCI 10), at least 4 bytes: "number", "address", "data".
class MemoryWrite : public AbstractProtocolFrame
{
public:
    MemoryWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
