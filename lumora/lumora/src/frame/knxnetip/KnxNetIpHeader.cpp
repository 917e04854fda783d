/*
 * Reads and writes the KNXnet/IP header fields at fixed offsets: single bytes at 0 and 1, two-byte
 * values at 2 and 4. Nothing is cached, so a setter on an attached header changes the underlying
 * datagram at once, which KnxNetIpFrame relies on when building.
 */
#include "frame/knxnetip/KnxNetIpHeader.h"

#include "frame/FieldDescription.h"

namespace lumora {
namespace frame {
namespace knxnetip {

KnxNetIpHeader::KnxNetIpHeader(const uint8_t* data, uint32_t size, bool attach) :
    AbstractProtocolFrame(data, size, attach)
{
    // Tests the size argument, not byte 0; a longer header is accepted and its extra bytes are
    // ignored by the accessors.
    if (size < SIZE)
        throw BufferTooSmallException();
}

KnxNetIpHeader::KnxNetIpHeader() :
    AbstractProtocolFrame(SIZE)
{
    setByte(0, SIZE);
    setByte(1, VERSION_10);
    writeUInt16(*this, 4, SIZE);
}

uint8_t KnxNetIpHeader::getHeaderLength() const
{
    return getByte(0);
}

uint8_t KnxNetIpHeader::getProtocolVersion() const
{
    return getByte(1);
}

uint16_t KnxNetIpHeader::getServiceType() const
{
    return readUInt16(*this, 2);
}

uint16_t KnxNetIpHeader::getTotalLength() const
{
    return readUInt16(*this, 4);
}

void KnxNetIpHeader::setServiceType(uint16_t serviceType)
{
    writeUInt16(*this, 2, serviceType);
}

void KnxNetIpHeader::setTotalLength(uint16_t totalLength)
{
    writeUInt16(*this, 4, totalLength);
}

void KnxNetIpHeader::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "knxnetip", "KnxNetIpHeader");
    // Passing the getter as a lambda defers the read, and any exception from it, to describeField.
    describeField(properties, "header_length", [this] { return getHeaderLength(); });
    describeField(properties, "protocol_version", [this] { return getProtocolVersion(); });
    describeField(properties, "service_type_id", [this] { return getServiceType(); });
    describeField(properties, "total_length", [this] { return getTotalLength(); });
}

// KnxNetIpFrame::initialize takes the total length written here as its new frame size.
void KnxNetIpHeader::initialize()
{
    setByte(0, SIZE);
    setByte(1, VERSION_10);
    setTotalLength(SIZE);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
