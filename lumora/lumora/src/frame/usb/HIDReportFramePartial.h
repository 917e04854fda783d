#ifndef Lumora_Frame_Usb_HIDReportFramePartial_INCLUDED
#define Lumora_Frame_Usb_HIDReportFramePartial_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace usb {

/// A report that continues a KNX USB transfer: the report header (bytes
/// 0-2) and a 61-byte body (bytes 3-63). It has no default constructor: a
/// new continuation report is made as HIDReportFrame and viewed as this
/// class (see HIDReportFrame.h). Value type; one thread at a time.
class HIDReportFramePartial : public AbstractProtocolFrame
{
public:
    /// A view (attach true) or copy of the bytes. BufferTooSmallException
    /// (0x7002) below 64 bytes.
    HIDReportFramePartial(const uint8_t* data, std::size_t size, bool attach);
    ~HIDReportFramePartial() override;

    /// "frame.protocol" "usb", "frame.name" "HIDReportFramePartial", then
    /// "report_id", "sequence_number", "packet_type", "data_length" and the
    /// 61-byte "report_body"; "---" for a field that cannot be read.
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Sets the report id to 1; every other byte stays.
    void initialize() override;

    // Header accessors: OutOfBoundsException (0x7001) when the report has
    // been cut below the field after construction.
    uint8_t getReportId() const;
    uint8_t getSequenceNumber() const;
    void setSequenceNumber(uint8_t sequenceNumber);
    uint8_t getPacketType() const;
    void setPacketType(uint8_t packetType);
    uint8_t getDataLength() const;
    void setDataLength(uint8_t dataLength);

    /// A view of the 61 body bytes (bytes 3-63), no copy; writing into it
    /// writes the report. Valid while the report's bytes are.
    Buffer getReportBody() const;
    /// A view of the first (data length) body bytes. Protocol path: throws
    /// OutOfBoundsException (0x7001) when the data length announces more than
    /// the 61 body bytes.
    Buffer getReportData() const;
};

} // namespace usb
} // namespace frame
} // namespace lumora

#endif
