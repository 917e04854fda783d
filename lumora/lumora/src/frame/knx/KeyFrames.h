#ifndef Lumora_Frame_Knx_KeyFrames_INCLUDED
#define Lumora_Frame_Knx_KeyFrames_INCLUDED

// Key services: an access key written for an access level, and the level
// answered. After the 10-bit APCI: byte 2 the level; the write adds the 32-bit
// key in bytes 3-6 (byte 3 most significant).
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

/// A_Key_Response (APCI 0x3D4), at least 3 bytes: "level".
class KeyResponse : public AbstractProtocolFrame
{
public:
    KeyResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Key_Write (APCI 0x3D3), at least 7 bytes: "level", "key" (uint32_t).
class KeyWrite : public AbstractProtocolFrame
{
public:
    KeyWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
