#ifndef Lumora_Frame_Ip_ServiceFrame_INCLUDED
#define Lumora_Frame_Ip_ServiceFrame_INCLUDED

// The describing KNXnet/IP model: shows datagrams as named fields for the
// bus monitor; it only reads (the datagrams the system sends belong to
// lumora::frame::knxnetip).
//
// ServiceFrame   one datagram; create() picks the service class by service type
// core/          search, description, connect, connection state, disconnect
// tunnelling/    device configuration and tunnelling requests and acks
// structure/     IPHeader, HPAI, CRI, TunnelingCRI, CRD, ConnectionHeader, DIB
//
// Describing: create(data, size, false), then toProperties. The header and
// the body structures are built as views over the datagram's bytes and
// merged under their keys ("header", "control_endpoint", ...). Structures
// fail soft ("---" under their key); byte fields and the cEMI description of
// tunnelling and device configuration requests fail hard (the exception
// reaches the caller). Protocol detection: a plain ServiceFrame over the
// bytes and isWellFormed.

#include "frame/AbstractProtocolFrame.h"
#include "frame/ip/structure/ConnectionHeader.h"
#include "frame/ip/structure/IPHeader.h"

#include <initializer_list>
#include <memory>

namespace lumora {
namespace frame {
namespace ip {

/// A KNXnet/IP datagram of the describing model: the header (its size in
/// byte 0), then the body. Service classes override toProperties and
/// isBodyValid. One thread at a time.
class ServiceFrame : public AbstractProtocolFrame
{
public:
    /// KNXnet/IP status codes that the body checks record.
    enum StatusCode : uint8_t
    {
        E_NO_ERROR = 0x00,
        E_HOST_PROTOCOL_TYPE = 0x01,
        E_CONNECTION_TYPE = 0x22,
        E_CONNECTION_OPTION = 0x23,
        E_TUNNELLING_LAYER = 0x29
    };

    /// copy false views the caller's bytes (which must outlive the object),
    /// true copies them; no size check. The status code starts at 0.
    ServiceFrame(const uint8_t* data, uint32_t size, bool copy);
    ~ServiceFrame() override;

    /// The object of the class that the service type selects, built with
    /// (data, size, copy); a plain ServiceFrame for unknown service types.
    /// Poco::Exception "Invalid frame type, unable to create a ServiceFrame"
    /// (code 0) when the bytes are not a well-formed datagram.
    static std::shared_ptr<ServiceFrame> create(const uint8_t* data, uint32_t size, bool copy);

    /// Header size 6, version 0x10, total length equal to the byte count and
    /// isBodyValid (through the virtual slot). Never throws: any exception
    /// gives false.
    bool isWellFormed();
    /// The body check of the object's class; ServiceFrame's is always true.
    /// May record a KNXnet/IP status code; may throw the frame exceptions.
    virtual bool isBodyValid();
    /// The status code recorded by the last body check.
    uint8_t getStatusCode() const;

    /// Monitoring path: "frame.data", "frame.size", "frame.protocol"
    /// "KNXnet/IP", "frame.name" "ServiceFrame", the header under "header"
    /// ("---" when it cannot be built).
    void toProperties(utility::PropertyCollection& properties) const override;

    /// Accessors, each building the header first to learn its size h:
    /// BufferTooSmallException (0x7002) when byte 0 is below 6 or a structure
    /// is below its class minimum, OutOfBoundsException (0x7001) when a
    /// length byte or structure lies past the end. copy as in the constructor.
    IPHeader getHeader(bool copy) const;
    /// The connection header at h, its length byte as size.
    ConnectionHeader getConnectionHeader(bool copy) const;
    /// The bytes behind the connection header up to the end (empty when the
    /// connection header ends the datagram).
    Buffer getCemiFrame(bool copy) const;
    /// The structure at offset (from the datagram's start), its length byte as size.
    template <typename Structure>
    Structure getStructure(uint32_t offset, bool copy) const;

protected:
    /// How a service class lays out its body: one row per field, in order.
    struct BodyField
    {
        enum Kind
        {
            BYTE,
            HPAI,
            DIB,
            CRI,
            CRD,
            CONNECTION_HEADER,
            CEMI_DATA
        };
        enum { BEHIND = -1 };

        Kind kind;
        const char* key;
        /// Offset from the header's end, or BEHIND the previous structure.
        int offset;
    };

    /// The header size h (builds the header; throws as getHeader).
    uint32_t headerSize() const;
    /// Whether the header's service type is serviceType.
    bool hasServiceType(uint16_t serviceType) const;
    /// The HPAI rule: status 0x01 and false for a host protocol other than
    /// IPv4 UDP or TCP, else status 0 and whether its length byte is 8.
    bool checkHpai(uint32_t offset);
    void setStatusCode(uint8_t statusCode);
    /// ServiceFrame's description, then "frame.name" name, then the body rows.
    void describeService(utility::PropertyCollection& properties, const char* name,
        std::initializer_list<BodyField> body) const;

private:
    void describeBodyField(utility::PropertyCollection& properties, const BodyField& field,
        int64_t& previousOffset) const;

    uint8_t _statusCode;
};

// inlines

template <typename Structure>
Structure ServiceFrame::getStructure(uint32_t offset, bool copy) const
{
    const uint8_t length = getByte(offset);
    return Structure(getPointer(offset, length), length, !copy);
}

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
