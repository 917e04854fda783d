#ifndef Lumora_Frame_Knx_SystemNetworkParameterFrames_INCLUDED
#define Lumora_Frame_Knx_SystemNetworkParameterFrames_INCLUDED

// System network parameter services (10-bit APCI): interface object type in
// bytes 2-3 (big-endian), the 12-bit property id in byte 4 and byte 5 bits 7-4,
// test information from byte 6 ("test_info" for the read and the write,
// "test_info_response" for the response). The KNXnet/IP routing port reads a
// read request through SystemNetworkParameterRead's accessors.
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

/// A_SystemNetworkParameter_Read (APCI 0x1C8), at least 6 bytes: "object_type", "pid", "test_info".
class SystemNetworkParameterRead : public AbstractProtocolFrame
{
public:
    SystemNetworkParameterRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;

    /// Interface object type: bytes 2-3, big-endian. OutOfBoundsException
    /// (0x7001) below 4 bytes.
    uint16_t getObjectType() const;
    /// Property id, 0 to 4095: byte 4 and byte 5 bits 7-4. OutOfBoundsException
    /// below 6 bytes.
    uint16_t getPid() const;
    /// A view (no copy) of the bytes from byte 6 to the end, empty for 6 bytes;
    /// valid as long as the frame's bytes. OutOfBoundsException below 6 bytes.
    Buffer getTestInfo() const;
};

/// A_SystemNetworkParameter_Response (APCI 0x1C9), at least 6 bytes: "object_type", "pid", "test_info_response".
class SystemNetworkParameterResponse : public AbstractProtocolFrame
{
public:
    SystemNetworkParameterResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_SystemNetworkParameter_Write (APCI 0x1CA), at least 6 bytes: "object_type", "pid", "test_info".
class SystemNetworkParameterWrite : public AbstractProtocolFrame
{
public:
    SystemNetworkParameterWrite(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
