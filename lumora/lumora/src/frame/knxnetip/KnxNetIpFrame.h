#ifndef Lumora_Frame_KnxNetIp_KnxNetIpFrame_INCLUDED
#define Lumora_Frame_KnxNetIp_KnxNetIpFrame_INCLUDED

// The KNXnet/IP frame model: datagrams that the KNXnet/IP access code builds,
// sends, receives and checks.
//
// KnxNetIpFrame     one datagram: KnxNetIpHeader, then the body
// createKnxNetIpBody  (BodyFactory.h) typed body by service type
// body/             discovery, description, extended search, session and
//                   tunnelling feature bodies
// secure/           IP Secure bodies: wrapper, authenticate, status, timer notify
// structure/        ConnectionHeader, Hpai, SRP, RequestSRP
// dib/              description information blocks and their list entries
//
// Sending: body built with its constructor and setters, then
// KnxNetIpFrame(serviceType, body). Receiving: KnxNetIpFrame over the
// datagram, isValid, getServiceType, createBody. Headers and bodies handed out
// view the frame's bytes: the frame must outlive them and not be regrown
// meanwhile. Protocol path throughout: malformed bytes throw the frame
// exceptions. The describing model for the bus monitor is lumora::frame::ip.

#include "frame/AbstractProtocolFrame.h"
#include "frame/knxnetip/KnxNetIpHeader.h"
#include "frame/knxnetip/KnxNetIpServiceType.h"

#include <memory>
#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// One KNXnet/IP datagram: the header (length in byte 0), then the body.
/// A valid frame has header length 6, a protocol version 0x10 to 0x1F and a
/// total length equal to its size. One thread at a time.
class KnxNetIpFrame : public AbstractProtocolFrame
{
public:
    /// Room kept behind a built frame's body, so that it can grow in place.
    enum { SPARE_CAPACITY = 500 };

    /// Empty (size 0); the receiving side assigns the datagram afterwards.
    KnxNetIpFrame();
    /// Own copy of the datagram bytes.
    explicit KnxNetIpFrame(const std::vector<uint8_t>& datagram);
    /// A new datagram: 06 10, service type, total length 6 + body size, body.
    /// OutOfBoundsException when the total length would pass 65,535.
    KnxNetIpFrame(uint16_t serviceType, const std::vector<uint8_t>& body);
    /// The same from a body buffer (copied).
    KnxNetIpFrame(uint16_t serviceType, const Buffer& body);

    /// A header viewing bytes 0 to header length - 1. OutOfBoundsException
    /// for an empty frame or a header length past the size,
    /// BufferTooSmallException for a header length below 6.
    KnxNetIpHeader getHeader() const;
    /// The service type through getHeader (same exceptions).
    uint16_t getServiceType() const;
    /// A view of the bytes from the header length to the end (empty when the
    /// header fills the frame); OutOfBoundsException when the header length
    /// passes the size.
    AbstractProtocolFrame getBody() const;
    /// Replaces the body behind the header, sets the total length and cuts or
    /// grows the frame to it (the capacity stays or grows). Checks first and
    /// leaves the frame unchanged on failure: the header exceptions of
    /// getHeader, OutOfBoundsException when header and body pass 65,535 bytes.
    void setBody(const Buffer& body);
    /// The typed body object for the service type (BodyFactory.h), viewing
    /// this frame's bytes. Unsupported service types are logged as a warning
    /// and give a plain frame. Throws the header exceptions and
    /// BufferTooSmallException for a body below its class minimum.
    std::shared_ptr<AbstractProtocolFrame> createBody() const;

    /// True when header length is 6, the version's high nibble is 1 and the
    /// total length equals the size. Throws (instead of false) the header
    /// exceptions of getHeader.
    bool isValid() const override;
    /// Resets the header (length 6, version 0x10, total length 6; service
    /// type kept) and drops the body; the capacity stays.
    void initialize() override;

private:
    void build(uint16_t serviceType, const Buffer& body);
};

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
