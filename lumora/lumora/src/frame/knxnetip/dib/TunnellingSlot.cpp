#include "frame/knxnetip/dib/TunnellingSlot.h"

#include "frame/BigEndian.h"
#include "frame/FieldGuard.h"

namespace lumora {
namespace frame {
namespace knxnetip {

TunnellingSlot::TunnellingSlot(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    if (size < SIZE)
        throw BufferTooSmallException();
}

uint16_t TunnellingSlot::getIndividualAddress() const
{
    return readUint16(*this, 0);
}

uint16_t TunnellingSlot::getStatus() const
{
    return readUint16(*this, 2);
}

void TunnellingSlot::toProperties(utility::PropertyCollection& properties) const
{
    Buffer::toProperties(properties);
    properties.setProperty("frame.protocol", std::string("knxnetip"));
    properties.setProperty("frame.name", std::string("TunnellingSlot"));
    describeField(properties, "individual_address", [this] { return getIndividualAddress(); });
    describeField(properties, "status", [this] { return getStatus(); });
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
