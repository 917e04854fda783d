#ifndef Lumora_Frame_Knx_MemoryExtFrames_INCLUDED
#define Lumora_Frame_Knx_MemoryExtFrames_INCLUDED

// Extended memory services: device memory read and written under a 24-bit
// address, 10-bit APCI 0x1FB to 0x1FE. All four share one layout: byte 2 the
// byte count of the requests ("number") or the return code of the responses
// ("return_code", a bare number), bytes 3-5 the big-endian 24-bit address
// ("address", uint32_t with bits 31-24 clear), and, except in the read, the
// data from byte 6 to the end ("data", empty for a 6-byte APDU). The
// description does not compare "number" with the length of "data".
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below 6 bytes; initialize writes
// the APCI and byte 2 (1 for the requests, 0 for the responses; address and
// data keep their bytes; OutOfBoundsException on a shortened frame, earlier
// writes stay); toProperties describes the fields, "---" for one that cannot
// be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_MemoryExtended_Write (APCI 0x1FB); at least 6 bytes: "number", "address", "data".
class MemoryExtWrite : public AbstractProtocolFrame
{
public:
    MemoryExtWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_MemoryExtended_WriteResponse (APCI 0x1FC); at least 6 bytes: "return_code", "address", "data".
class MemoryExtWriteResponse : public AbstractProtocolFrame
{
public:
    MemoryExtWriteResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_MemoryExtended_Read (APCI 0x1FD); at least 6 bytes: "number", "address".
class MemoryExtRead : public AbstractProtocolFrame
{
public:
    MemoryExtRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_MemoryExtended_ReadResponse (APCI 0x1FE); at least 6 bytes: "return_code", "address", "data".
class MemoryExtReadResponse : public AbstractProtocolFrame
{
public:
    MemoryExtReadResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
