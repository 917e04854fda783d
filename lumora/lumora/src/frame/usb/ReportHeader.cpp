/*
 * Reads, writes and describes the three header bytes shared by the report classes, directly in the
 * buffer passed in. Sequence number and packet type share byte 1, so each of their setters reads
 * that byte, replaces its own half and writes it back. Values are not checked against the ranges a
 * valid report needs; the setters just drop bits that do not fit.
 */
#include "frame/usb/ReportHeader.h"

#include "frame/FieldDescription.h"
#include "frame/FrameException.h"

#include <string>

namespace lumora {
namespace frame {
namespace usb {
namespace report {

void checkReportSize(uint32_t size)
{
    if (size < REPORT_SIZE)
        throw BufferTooSmallException();
}

uint8_t getReportId(const Buffer& report)
{
    return report.getByte(REPORT_ID_OFFSET);
}

uint8_t getSequenceNumber(const Buffer& report)
{
    // The shift leaves the high nibble alone: 0x35 gives 3.
    return static_cast<uint8_t>(report.getByte(PACKET_INFO_OFFSET) >> 4);
}

void setSequenceNumber(Buffer& report, uint8_t sequenceNumber)
{
    const uint8_t info = report.getByte(PACKET_INFO_OFFSET);
    // With info 0x13, sequence number 2 gives 0x23. The value is masked before the shift, so 17
    // (0x11) is stored as 1.
    report.setByte(PACKET_INFO_OFFSET, static_cast<uint8_t>((info & 0x0F) | ((sequenceNumber & 0x0F) << 4)));
}

uint8_t getPacketType(const Buffer& report)
{
    return static_cast<uint8_t>(report.getByte(PACKET_INFO_OFFSET) & 0x0F);
}

void setPacketType(Buffer& report, uint8_t packetType)
{
    const uint8_t info = report.getByte(PACKET_INFO_OFFSET);
    // The mirror case: info 0x23 with packet type 6 gives 0x26.
    report.setByte(PACKET_INFO_OFFSET, static_cast<uint8_t>((info & 0xF0) | (packetType & 0x0F)));
}

uint8_t getDataLength(const Buffer& report)
{
    return report.getByte(DATA_LENGTH_OFFSET);
}

void setDataLength(Buffer& report, uint8_t dataLength)
{
    report.setByte(DATA_LENGTH_OFFSET, dataLength);
}

void describeHeader(utility::PropertyCollection& properties, const Buffer& report, const char* name)
{
    // Runs outside describeField, so an exception from it reaches the caller, while the four
    // fields below are guarded one by one.
    describeFrameHeader(properties, report, "usb", name);
    describeField(properties, "report_id", [&] { return getReportId(report); });
    describeField(properties, "sequence_number", [&] { return getSequenceNumber(report); });
    describeField(properties, "packet_type", [&] { return getPacketType(report); });
    describeField(properties, "data_length", [&] { return getDataLength(report); });
}

} // namespace report
} // namespace usb
} // namespace frame
} // namespace lumora
