#ifndef Lumora_Frame_Knx_NetworkParameterFrames_INCLUDED
#define Lumora_Frame_Knx_NetworkParameterFrames_INCLUDED

// Network parameter services (10-bit APCI): interface object type in bytes
// 2-3 (big-endian), property id in all of byte 4, test information from byte 5
// ("test_info" for the read and the write, "test_info_response" for the
// response). The system network parameter frames lay these out differently.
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

/// A_NetworkParameter_Read (APCI 0x3DA), at least 5 bytes: "object_type", "pid", "test_info".
class NetworkParameterRead : public AbstractProtocolFrame
{
public:
    NetworkParameterRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_NetworkParameter_Response (APCI 0x3DB), at least 5 bytes: "object_type", "pid", "test_info_response".
class NetworkParameterResponse : public AbstractProtocolFrame
{
public:
    NetworkParameterResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_NetworkParameter_Write (APCI 0x3E4), at least 5 bytes: "object_type", "pid", "test_info".
class NetworkParameterWrite : public AbstractProtocolFrame
{
public:
    NetworkParameterWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
