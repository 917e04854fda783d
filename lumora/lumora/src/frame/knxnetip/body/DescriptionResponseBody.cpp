#include "frame/knxnetip/body/DescriptionResponseBody.h"

namespace lumora {
namespace frame {
namespace knxnetip {

DescriptionResponseBody::DescriptionResponseBody(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
}

DescriptionResponseBody::DescriptionResponseBody(const Buffer& body)
{
    Buffer::operator=(body);
}

DeviceInformationDIB DescriptionResponseBody::getDeviceInformationDIB() const
{
    // The length comes from the peer: the view is bounded by the body.
    const uint8_t length = getByte(0);
    return DeviceInformationDIB(getPointer(0, length), length, true);
}

SupportedServicesDIB DescriptionResponseBody::getSupportedServicesDIB() const
{
    const uint8_t offset = getByte(0);
    const uint8_t length = getByte(offset);
    return SupportedServicesDIB(getPointer(offset, length), length, true);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
