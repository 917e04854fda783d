/*
 * Interprets one two-byte list entry, normally a view created by DIB::readEntries while a services
 * DIB rebuilds its list.
 */
#include "frame/knxnetip/dib/ServiceFamily.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

ServiceFamily::ServiceFamily(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // readEntries passes exactly SIZE bytes per entry, so this check matters for entries
    // constructed directly.
    if (size < SIZE)
        throw BufferTooSmallException();
}

uint8_t ServiceFamily::getId() const
{
    return getByte(0);
}

uint8_t ServiceFamily::getVersion() const
{
    return getByte(1);
}

void ServiceFamily::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "ServiceFamily");
    describeField(properties, "id", [this] { return getId(); });
    describeField(properties, "version", [this] { return getVersion(); });
}

void ServiceFamily::initialize()
{
    // On an attached entry these writes go to the viewed bytes, and so into the enclosing DIB.
    setByte(0, 0);
    setByte(1, 1);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
