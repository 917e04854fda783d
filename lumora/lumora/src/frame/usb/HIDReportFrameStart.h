#ifndef Lumora_Frame_Usb_HIDReportFrameStart_INCLUDED
#define Lumora_Frame_Usb_HIDReportFrameStart_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace usb {

/// The first report of a KNX USB transfer: the report header (bytes 0-2),
/// the 8-byte transfer protocol header (bytes 3-10: protocol version, header
/// length, body length, protocol id, EMI id, manufacturer code) and a
/// 53-byte body (bytes 11-63). A sibling of HIDReportFrame over the same
/// bytes (see HIDReportFrame.h). Value type; one thread at a time.
class HIDReportFrameStart : public AbstractProtocolFrame
{
public:
    /// Bytes in front of the body of a start report that the data length counts.
    static constexpr uint8_t TRANSFER_HEADER_SIZE = 8;
    /// Body bytes of a start report.
    static constexpr uint32_t BODY_SIZE = 53;

    /// 64 owned bytes: report id 1, every other byte 0 (header length and
    /// body length therefore 0 until they are set).
    HIDReportFrameStart();
    /// A view (attach true) or copy of the bytes. BufferTooSmallException
    /// (0x7002) below 64 bytes.
    HIDReportFrameStart(const uint8_t* data, std::size_t size, bool attach);
    ~HIDReportFrameStart() override;

    /// "frame.protocol" "usb", "frame.name" "HIDReportFrameStart", then
    /// "report_id", "sequence_number", "packet_type", "data_length",
    /// "protocol_version", "header_length", "body_length", "protocol_id",
    /// "emiid", "manufacturer_code" and the 53-byte "report_body"; "---" for
    /// a field that cannot be read.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Sets the report id to 1; every other byte stays.
    void initialize() override;

    // Accessors: OutOfBoundsException (0x7001) when the report has been cut
    // below the field after construction; nothing is changed then.
    uint8_t getReportId() const;
    uint8_t getSequenceNumber() const;
    void setSequenceNumber(uint8_t sequenceNumber);
    uint8_t getPacketType() const;
    void setPacketType(uint8_t packetType);
    uint8_t getDataLength() const;
    void setDataLength(uint8_t dataLength);
    void setProtocolVersion(uint8_t version);
    void setHeaderLength(uint8_t length);
    /// Written high byte first (bytes 5-6).
    void setBodyLength(uint16_t length);
    uint8_t getProtocolId() const;
    void setProtocolId(uint8_t protocolId);
    uint8_t getEmiId() const;
    void setEmiId(uint8_t emiId);
    /// Written high byte first (bytes 9-10).
    void setManufacturerCode(uint16_t code);

    /// A view of the 53 body bytes (bytes 11-63), no copy; writing into it
    /// writes the report. Valid while the report's bytes are.
    Buffer getReportBody() const;
    /// A view of the body bytes that the data length announces: the first
    /// (data length - 8) bytes of the body. Protocol path: throws
    /// OutOfBoundsException (0x7001) when the data length is below 8 or
    /// announces more than the 53 body bytes, so that a peer's length can
    /// never lead a reader past the report.
    Buffer getReportData() const;
};

} // namespace usb
} // namespace frame
} // namespace lumora

#endif
