#ifndef Lumora_Frame_Knx_RouterFrames_INCLUDED
#define Lumora_Frame_Knx_RouterFrames_INCLUDED

// Router memory and router status services (10-bit APCI). Router memory:
// number of bytes in all of byte 2, the 16-bit address in bytes 3-4, the
// memory bytes from byte 5 (response and write). Router status: the function
// byte 2; later bytes have no key.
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

/// A_ReadRouterMemory_Req (APCI 0x3C8), at least 5 bytes: "number", "address".
class RouterMemoryRead : public AbstractProtocolFrame
{
public:
    RouterMemoryRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ReadRouterMemory_Res (APCI 0x3C9), at least 5 bytes: "number", "address", "data".
class RouterMemoryResponse : public AbstractProtocolFrame
{
public:
    RouterMemoryResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_WriteRouterMemory_Req (APCI 0x3CA), at least 5 bytes: "number", "address", "data".
class RouterMemoryWrite : public AbstractProtocolFrame
{
public:
    RouterMemoryWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ReadRouterStatus_Req (APCI 0x3CD), at least 3 bytes: "function".
class RouterStatusRead : public AbstractProtocolFrame
{
public:
    RouterStatusRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_ReadRouterStatus_Res (APCI 0x3CE), at least 3 bytes: "function".
class RouterStatusResponse : public AbstractProtocolFrame
{
public:
    RouterStatusResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_WriteRouterStatus_Req (APCI 0x3CF), at least 3 bytes: "function".
class RouterStatusWrite : public AbstractProtocolFrame
{
public:
    RouterStatusWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
