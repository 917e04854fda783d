/*
 * Builds and takes apart one KNXnet/IP datagram held in a single buffer. Building lays down a
 * fresh header and then goes through setBody, which writes the body, the total length and the
 * frame size together so that the three agree. On reading, header byte 0 decides where the body
 * starts, and the service type picks the class that createBody returns.
 */
#include "frame/knxnetip/KnxNetIpFrame.h"

#include "frame/knxnetip/BodyFactory.h"

#include <algorithm>
#include <limits>

namespace lumora {
namespace frame {
namespace knxnetip {

namespace {

const uint32_t MAX_TOTAL_LENGTH = std::numeric_limits<uint16_t>::max();

// Starts from the larger of size and capacity, so room reserved in the body carries over to the
// frame. A 40-byte body with capacity 40 gives 40 + 6 + 500 = 546. The sum is taken in 64 bits
// because it could wrap in 32.
uint32_t builtCapacity(const Buffer& body)
{
    // The total length caps what a datagram can hold; never reserve beyond it.
    const uint64_t wanted = static_cast<uint64_t>(std::max(body.size(), body.capacity()))
        + KnxNetIpHeader::SIZE + KnxNetIpFrame::SPARE_CAPACITY;
    return static_cast<uint32_t>(std::min<uint64_t>(wanted, MAX_TOTAL_LENGTH + KnxNetIpFrame::SPARE_CAPACITY));
}

} // namespace

KnxNetIpFrame::KnxNetIpFrame() = default;

KnxNetIpFrame::KnxNetIpFrame(const std::vector<uint8_t>& datagram) :
    AbstractProtocolFrame(datagram)
{
}

KnxNetIpFrame::KnxNetIpFrame(uint16_t serviceType, const std::vector<uint8_t>& body)
{
    build(serviceType, Buffer(body));
}

KnxNetIpFrame::KnxNetIpFrame(uint16_t serviceType, const Buffer& body)
{
    build(serviceType, body);
}

void KnxNetIpFrame::build(uint16_t serviceType, const Buffer& body)
{
    // The largest body is 65,535 - 6 = 65,529 bytes. Testing before the assignment below means the
    // old content is still there when this throws.
    if (body.size() > MAX_TOTAL_LENGTH - KnxNetIpHeader::SIZE)
        throwOutOfBounds();
    Buffer::operator=(Buffer(KnxNetIpHeader::SIZE, builtCapacity(body)));
    // The header is a view, so its setters write straight into the frame. It must be initialized
    // before setBody, which reads byte 0 to find where the body goes.
    KnxNetIpHeader header(getData(), KnxNetIpHeader::SIZE, true);
    header.initialize();
    header.setServiceType(serviceType);
    setBody(body);
}

KnxNetIpHeader KnxNetIpFrame::getHeader() const
{
    const uint8_t headerLength = getByte(0);
    return KnxNetIpHeader(getPointer(0, headerLength), headerLength, true);
}

uint16_t KnxNetIpFrame::getServiceType() const
{
    return getHeader().getServiceType();
}

AbstractProtocolFrame KnxNetIpFrame::getBody() const
{
    const uint8_t headerLength = getByte(0);
    const Buffer body = getBuffer(headerLength);
    return AbstractProtocolFrame(body.getData(), body.size(), true);
}

void KnxNetIpFrame::setBody(const Buffer& body)
{
    const uint32_t headerLength = getHeader().size();
    if (body.size() > MAX_TOTAL_LENGTH - headerLength)
        throwOutOfBounds();
    // A body that views this frame's own bytes would dangle once the storage
    // grows; copy it first.
    const uint8_t* first = getData();
    // Compares against the capacity, not the size, so a view into the spare room behind the body
    // also counts as overlapping.
    const bool overlaps = body.size() != 0 && first != nullptr && body.getData() >= first
        && body.getData() < first + capacity();
    const Buffer source = overlaps ? Buffer(body.getVector()) : Buffer(body.getData(), body.size(), true);
    const uint32_t totalLength = headerLength + source.size();
    setBuffer(headerLength, source);
    // The header is fetched again because setBuffer may have moved the storage, which would leave
    // an earlier view dangling.
    getHeader().setTotalLength(static_cast<uint16_t>(totalLength));
    // Cuts off what is left of a longer old body: replacing 20 bytes by 4 takes the frame from 26
    // to 10.
    setSize(totalLength);
}

std::shared_ptr<AbstractProtocolFrame> KnxNetIpFrame::createBody() const
{
    // The local object is only a view; the pointer passed on leads into the frame's storage and
    // stays usable after this function returns.
    const AbstractProtocolFrame body = getBody();
    return createKnxNetIpBody(getServiceType(), body.getData(), body.size());
}

bool KnxNetIpFrame::isValid() const
{
    // Surplus bytes count as an error too: a 26-byte datagram whose total length field says 20 is
    // not valid.
    const KnxNetIpHeader header = getHeader();
    return header.size() == KnxNetIpHeader::SIZE
        && header.getHeaderLength() == header.size()
        && (header.getProtocolVersion() & 0xF0) == 0x10
        && header.getTotalLength() == size();
}

void KnxNetIpFrame::initialize()
{
    KnxNetIpHeader header = getHeader();
    header.initialize();
    setSize(header.getTotalLength());
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora
