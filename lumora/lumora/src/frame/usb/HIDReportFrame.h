#ifndef Lumora_Frame_Usb_HIDReportFrame_INCLUDED
#define Lumora_Frame_Usb_HIDReportFrame_INCLUDED

// KNX USB HID reports.
//
// HIDReportFrame         any 64-byte report: report id, sequence number,
//                        packet type, data length, 61-byte body
// HIDReportFrameStart    the first report of a transfer: the 8-byte KNX USB
//                        transfer header, then a 53-byte body
// HIDReportFramePartial  a report that continues a transfer: 61-byte body
//
// The three are siblings over the same 64 bytes: a report is made or viewed
// as HIDReportFrame, then viewed (attach true) as start or partial report to
// reach its body. The data length is stored, never applied by the classes;
// getReportData applies it and refuses a length that runs past the report.

#include "frame/AbstractProtocolFrame.h"

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace frame {
namespace usb {

/// Any KNX USB HID report. Value type; one thread at a time.
class HIDReportFrame : public AbstractProtocolFrame
{
public:
    /// 64 owned bytes: report id 1, every other byte 0.
    HIDReportFrame();
    /// A view (attach true) or copy of the bytes. BufferTooSmallException
    /// (0x7002) below 64 bytes; bytes past 64 stay in the frame.
    HIDReportFrame(const uint8_t* data, std::size_t size, bool attach);
    ~HIDReportFrame() override;

    /// "frame.protocol" "usb", "frame.name" "HIDReportFrame", then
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
};

} // namespace usb
} // namespace frame
} // namespace lumora

#endif
