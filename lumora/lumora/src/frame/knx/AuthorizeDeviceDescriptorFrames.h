#ifndef Lumora_Frame_Knx_AuthorizeDeviceDescriptorFrames_INCLUDED
#define Lumora_Frame_Knx_AuthorizeDeviceDescriptorFrames_INCLUDED

// Access authorization and device descriptor services.
//
// The authorization services have a 10-bit APCI (0x3D1 request, 0x3D2
// response). The request carries a reserved byte 2 (not described) and the
// 4-byte key in bytes 3-6 ("key", big-endian); the response the access level
// in byte 2 ("level").
//
// The device descriptor services have the 4-bit APCI (12 read, 13 response);
// byte 1 bits 5-0 hold the descriptor type ("descriptor_type") and the
// response's descriptor follows from byte 2 to the end ("device_descriptor",
// empty for a 2-byte response). "apci" is the 4-bit code itself.
//
// Every class: the constructor views (attach true) or copies the bytes and
// throws BufferTooSmallException (0x7002) below its minimum; initialize
// writes only the APCI bits (OutOfBoundsException on a shortened frame,
// earlier writes stay); toProperties describes the fields, "---" for one that
// cannot be read. One thread at a time.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// A_Authorize_Request (APCI 0x3D1); at least 7 bytes: "key".
class AuthorizeRequest : public AbstractProtocolFrame
{
public:
    AuthorizeRequest(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_Authorize_Response (APCI 0x3D2); at least 3 bytes: "level".
class AuthorizeResponse : public AbstractProtocolFrame
{
public:
    AuthorizeResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DeviceDescriptor_Read (4-bit APCI 12); at least 2 bytes: "descriptor_type".
class DeviceDescriptorRead : public AbstractProtocolFrame
{
public:
    DeviceDescriptorRead(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

/// A_DeviceDescriptor_Response (4-bit APCI 13); at least 2 bytes:
/// "descriptor_type", "device_descriptor".
class DeviceDescriptorResponse : public AbstractProtocolFrame
{
public:
    DeviceDescriptorResponse(const uint8_t* data, size_t size, bool attach);
    void toProperties(utility::PropertyCollection& properties) const override;
    void initialize() override;
};

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
