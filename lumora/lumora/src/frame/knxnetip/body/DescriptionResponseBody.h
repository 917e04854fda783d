#ifndef Lumora_Frame_KnxNetIp_DescriptionResponseBody_INCLUDED
#define Lumora_Frame_KnxNetIp_DescriptionResponseBody_INCLUDED

#include "frame/AbstractProtocolFrame.h"
#include "frame/knxnetip/dib/DeviceInformationDIB.h"
#include "frame/knxnetip/dib/SupportedServicesDIB.h"

namespace lumora {
namespace frame {
namespace knxnetip {

/// DESCRIPTION_RESPONSE (0x0204) body: DEVICE_INFO DIB at 0, SUPP_SVC_FAMILIES
/// DIB right behind it, further DIBs. Protocol path: the getters throw.
class DescriptionResponseBody : public AbstractProtocolFrame
{
public:
    /// Over given bytes (view when attach is true), without a size check.
    DescriptionResponseBody(const uint8_t* data, uint32_t size, bool attach);
    /// Views the same bytes when body is a view (a received frame's body),
    /// copies them otherwise.
    explicit DescriptionResponseBody(const Buffer& body);

    /// A view of the structure-length bytes at 0. OutOfBoundsException (0x7001)
    /// when that length runs past the body, BufferTooSmallException (0x7002)
    /// when it is below 54.
    DeviceInformationDIB getDeviceInformationDIB() const;
    /// A view of the DIB behind the first one. OutOfBoundsException when the
    /// body ends before it or its length runs past the body,
    /// BufferTooSmallException when its length is below 2.
    SupportedServicesDIB getSupportedServicesDIB() const;
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
