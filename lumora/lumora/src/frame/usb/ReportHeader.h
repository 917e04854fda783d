#ifndef Lumora_Frame_Usb_ReportHeader_INCLUDED
#define Lumora_Frame_Usb_ReportHeader_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <cstdint>

namespace lumora {
namespace frame {
namespace usb {

/// The three-byte header that every KNX USB HID report starts with, read and
/// written in place. The report classes (HIDReportFrame, HIDReportFrameStart,
/// HIDReportFramePartial) are siblings and share these functions instead of
/// a base class. Each access throws OutOfBoundsException (0x7001) when its
/// byte lies past the buffer's size; nothing is changed then.
namespace report {

/// Every report of a KNX USB interface is this long.
const uint32_t REPORT_SIZE = 64;
/// Report id of the reports of a KNX USB interface.
const uint8_t KNX_REPORT_ID = 0x01;

const uint32_t REPORT_ID_OFFSET = 0;
const uint32_t PACKET_INFO_OFFSET = 1; // bits 7-4 sequence number, bits 3-0 packet type
const uint32_t DATA_LENGTH_OFFSET = 2;
const uint32_t BODY_OFFSET = 3;
const uint32_t BODY_SIZE = REPORT_SIZE - BODY_OFFSET;

/// Throws BufferTooSmallException (0x7002) when size is below REPORT_SIZE.
void checkReportSize(uint32_t size);

uint8_t getReportId(const Buffer& report);
uint8_t getSequenceNumber(const Buffer& report);
/// The low 4 bits of sequenceNumber become bits 7-4; bits 3-0 stay.
void setSequenceNumber(Buffer& report, uint8_t sequenceNumber);
uint8_t getPacketType(const Buffer& report);
/// The low 4 bits of packetType become bits 3-0; bits 7-4 stay.
void setPacketType(Buffer& report, uint8_t packetType);
uint8_t getDataLength(const Buffer& report);
void setDataLength(Buffer& report, uint8_t dataLength);

/// "frame.data", "frame.size", "frame.protocol" "usb", "frame.name" name
/// (unguarded), then "report_id", "sequence_number", "packet_type" and
/// "data_length", each guarded ("---" when unreadable).
void describeHeader(utility::PropertyCollection& properties, const Buffer& report, const char* name);

} // namespace report
} // namespace usb
} // namespace frame
} // namespace lumora

#endif
