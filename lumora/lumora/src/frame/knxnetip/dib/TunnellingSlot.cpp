/*
 * Interprets one four-byte tunnel entry, normally a view created by DIB::readEntries for the
 * tunnelling information DIB.
 */
#include "frame/knxnetip/dib/TunnellingSlot.h"

#include "frame/FieldDescription.h"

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
    // Most significant byte first: bytes 11 05 read as 0x1105. The status in bytes 2 and 3 is read
    // the same way.
    return readUInt16(*this, 0);
}

uint16_t TunnellingSlot::getStatus() const
{
    return readUInt16(*this, 2);
}

void TunnellingSlot::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "TunnellingSlot");
    describeField(properties, "individual_address", [this] { return getIndividualAddress(); });
    describeField(properties, "status", [this] { return getStatus(); });
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
