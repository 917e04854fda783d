#ifndef Lumora_KnxnetipFormats_KnxNetIpHeader_INCLUDED
#define Lumora_KnxnetipFormats_KnxNetIpHeader_INCLUDED

// The KNXnet/IP client's own frame model: every datagram it builds or parses
// is a KnxNetIpFrame (header, then one body), and every header, body and
// structure is a composite formatter whose children are the wire fields in
// wire order (knx/Formatter.h). Multi-byte fields are big-endian.
//
// KnxNetIpHeader        6-byte header
// KnxNetIpBody          base of the bodies: service type and check flag
// KnxNetIpFrame         header + body; BodyFrame<B> owns a typed body
// Hpai, ConnectionHeader, CRI/CRD blocks    structures
// ConnectionBodies.h, DataBodies.h, SearchBodies.h    the bodies
// KnxNetIpFrames.h      the frame classes, one per service
//
// Sending: construct, fill, writeTo(frame, bytes). Receiving: construct the
// expected frame, readFrom(frame, bytes), accept it only when the read threw
// nothing and isValid is true. Frames are short-lived values of one thread.
// The byte-view frames (lumora::frame::knxnetip) and the describing frames
// (lumora::frame::ip) are other models with the same class names.

#include "knx/ByteFormatter.h"
#include "knx/Formatter.h"
#include "knx/WordFormatter.h"

namespace lumora {
namespace knx {

/// KNXnet/IP service types of the client's exchanges.
enum KnxNetIpService : uint16_t
{
    SEARCH_REQUEST = 0x0201,
    SEARCH_RESPONSE = 0x0202,
    DESCRIPTION_RESPONSE = 0x0204,
    CONNECT_REQUEST = 0x0205,
    CONNECT_RESPONSE = 0x0206,
    CONNECTIONSTATE_REQUEST = 0x0207,
    CONNECTIONSTATE_RESPONSE = 0x0208,
    DISCONNECT_REQUEST = 0x0209,
    DISCONNECT_RESPONSE = 0x020A,
    DEVICE_CONFIGURATION_REQUEST = 0x0310,
    DEVICE_CONFIGURATION_ACK = 0x0311,
    TUNNELLING_REQUEST = 0x0420,
    TUNNELLING_ACK = 0x0421,
    TUNNELLING_FEATURE_GET = 0x0422,
    TUNNELLING_FEATURE_RESPONSE = 0x0423,
    TUNNELLING_FEATURE_SET = 0x0424,
    TUNNELLING_FEATURE_INFO = 0x0425
};

/// Header length (6), protocol version (0x10), service type, total length.
class KnxNetIpHeader : public Formatter
{
public:
    enum
    {
        HEADER_SIZE_10 = 6,
        KNXNETIP_VERSION_10 = 0x10
    };

    KnxNetIpHeader();
    ~KnxNetIpHeader() override;

    /// Header length 6 and protocol version 0x10; the total length is not
    /// compared with anything.
    bool isValid() const override;
    /// Header length 6, version 0x10, total length 6; service type kept.
    void reset() override;

    uint16_t getServiceType() const { return _serviceType.value; }
    void setServiceType(uint16_t serviceType) { _serviceType.value = serviceType; }
    uint16_t getTotalLength() const { return _totalLength.value; }
    uint8_t getHeaderLength() const { return _headerLength.value; }
    uint8_t getProtocolVersion() const { return _protocolVersion.value; }
    /// Total length = header length + length; Poco::RangeException "The body
    /// length is to large." above 0xFFFF - header length.
    void setBodyLength(uint32_t length);

private:
    ByteFormatter _headerLength;
    ByteFormatter _protocolVersion;
    WordFormatter _serviceType;
    WordFormatter _totalLength;
};

/// Base of every body: the service type it belongs to (not on the wire) and
/// whether a frame checks the header's service type against it.
class KnxNetIpBody : public Formatter
{
public:
    explicit KnxNetIpBody(uint16_t serviceType, bool checkServiceType = true);
    ~KnxNetIpBody() override;

    uint16_t getServiceType() const { return _serviceType; }
    bool isServiceTypeChecked() const { return _checkServiceType; }

private:
    uint16_t _serviceType;
    bool _checkServiceType;
};

/// Header and body. A concrete frame owns its body and hands it over with
/// setBody from its constructor (BodyFrame below does that).
class KnxNetIpFrame : public Formatter
{
public:
    ~KnxNetIpFrame() override;

    /// Every child valid, and the header's service type is the body's (unless
    /// the body's check flag is false).
    bool isValid() const override;
    /// The header takes the body's service type and total length.
    void reset() override;
    /// Total length refreshed from the body's size.
    void beforeWrite() override;

    KnxNetIpHeader& getHeader() { return _header; }
    const KnxNetIpHeader& getHeader() const { return _header; }

protected:
    KnxNetIpFrame();
    /// Adds body (not owned: a member of the derived frame) and resets.
    void setBody(KnxNetIpBody* body);

private:
    KnxNetIpHeader _header;
    KnxNetIpBody* _body;
};

/// A frame that owns a body of type B.
template <typename B>
class BodyFrame : public KnxNetIpFrame
{
public:
    BodyFrame() { setBody(&_body); }
    B& getBody() { return _body; }
    const B& getBody() const { return _body; }

private:
    B _body;
};

} // namespace knx
} // namespace lumora

#endif
