#ifndef Lumora_Frame_Knx_RestartFrames_INCLUDED
#define Lumora_Frame_Knx_RestartFrames_INCLUDED

// A_Restart, 4-bit APCI 14 ("apci" reports 14). Byte 1 bit 5 is the response
// flag and bit 0 the restart type. Type 1 requests carry the erase code (byte
// 2, with its enumeration attributes) and the channel number (byte 3); type 1
// responses the error code (byte 2) and the process time (bytes 3-4). The
// factory takes RestartType0 below 4 bytes and otherwise asks
// RestartType1::isResponse.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum length; initialize
// writes the APCI, the response flag (byte 1 bit 5) and the restart type (byte 1 bit 0) (OutOfBoundsException on a shortened frame, earlier writes
// stay); toProperties describes the fields, "---" for one that cannot be read.
// One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_Restart, restart type 0, at least 2 bytes: "response", "restart_type".
class RestartType0 : public AbstractProtocolFrame
{
public:
    RestartType0(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Restart request, restart type 1, at least 4 bytes: "response", "restart_type", "erase_code" (with its
/// enumeration), "channel_number".
class RestartType1 : public AbstractProtocolFrame
{
public:
    RestartType1(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;

    /// True when byte 1 bit 5 (the response flag) is set. OutOfBoundsException
    /// (0x7001) when fewer than 2 bytes are left.
    bool isResponse() const;
};

/// A_Restart response, restart type 1, at least 5 bytes: "response", "restart_type", "error_code",
/// "process_time".
class RestartType1Response : public AbstractProtocolFrame
{
public:
    RestartType1Response(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
