/*
 * Checks HIDReportFrameStart, where an eight-byte transfer header follows the three report header
 * bytes and the body starts at byte 11. The tests cover the default report, the position of the
 * header fields, writing through the body view, and the size of the report data. The data length
 * field counts the transfer header as well, so it must be reduced by eight to get the payload.
 */
#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::OutOfBoundsException;
using lumora::frame::usb::HIDReportFrame;
using lumora::frame::usb::HIDReportFrameStart;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(HIDReportFrameStartTest, defaultStartReportDescribesZeroHeader)
{
    HIDReportFrameStart report;
    std::vector<uint8_t> expected(64, 0);
    // Only the report id is preset; a new start report still has header length 0, so the transfer
    // header must be filled in by its user.
    expected[0] = 1;
    EXPECT_EQ(expected, report.getVector());

    PropertyCollection properties;
    report.toProperties(properties);
    EXPECT_EQ("HIDReportFrameStart", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ("usb", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "report_id"));
    EXPECT_EQ(0, propertyAs<uint8_t>(properties, "header_length"));
    EXPECT_EQ(0, propertyAs<uint16_t>(properties, "body_length"));
    // 64 - 3 - 8 = 53 body bytes remain, whatever the length fields say.
    EXPECT_EQ(std::vector<uint8_t>(53, 0), propertyBytes(properties, "report_body"));
}

TEST(HIDReportFrameStartTest, transferHeaderFieldsLandInPlace)
{
    HIDReportFrameStart report;
    report.setSequenceNumber(1);
    report.setPacketType(3);
    report.setDataLength(10);
    report.setProtocolVersion(0);
    report.setHeaderLength(8);
    // 300 is 0x012C, stored high byte first as 01 in byte 5 and 2C in byte 6. It may exceed one
    // report, because the setter does not compare it with the 53 bytes available.
    report.setBodyLength(300);
    report.setProtocolId(0x01);
    report.setEmiId(0x03);
    report.setManufacturerCode(0x00C5);
    EXPECT_EQ(0x01, report.getByte(5));
    EXPECT_EQ(0x2C, report.getByte(6));
    EXPECT_EQ(0x00, report.getByte(9));
    EXPECT_EQ(0xC5, report.getByte(10));

    PropertyCollection properties;
    report.toProperties(properties);
    // Sequence number 1 goes to the high half and packet type 3 to the low half of byte 1.
    EXPECT_EQ(0x13, report.getByte(1));
    EXPECT_EQ(8, propertyAs<uint8_t>(properties, "header_length"));
    EXPECT_EQ(300, propertyAs<uint16_t>(properties, "body_length"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "protocol_id"));
    EXPECT_EQ(3, propertyAs<uint8_t>(properties, "emiid"));
    EXPECT_EQ(0xC5, propertyAs<uint16_t>(properties, "manufacturer_code"));
    EXPECT_EQ(10, propertyAs<uint8_t>(properties, "data_length"));
}

TEST(HIDReportFrameStartTest, bodyViewWritesTheViewedReport)
{
    HIDReportFrame report;
    // The start frame is attached to the plain report, so the body view taken from it writes into
    // the report's own memory.
    HIDReportFrameStart start(report.getData(), report.size(), true);
    Buffer body = start.getReportBody();
    ASSERT_EQ(53u, body.size());
    std::vector<uint8_t> payload(53);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(0x80 + i);
    // The values run from 0x80 to 0xB4 and are never zero, so they stand out from the cleared
    // report.
    body.setBuffer(0, 53, payload);
    EXPECT_EQ(payload, report.getVector(11, 53));
    EXPECT_EQ(1, report.getByte(0));
    // Byte 10 is the last one of the transfer header; its zero shows that the body write did not
    // begin too early.
    EXPECT_EQ(0, report.getByte(10));
}

TEST(HIDReportFrameStartTest, reportDataFollowsTheDataLengthWithinTheReport)
{
    HIDReportFrameStart report;
    // Of the 11 bytes announced, eight are the transfer header, so three are left as data.
    report.setDataLength(8 + 3);
    EXPECT_EQ(3u, report.getReportData().size());
    EXPECT_EQ(report.getData() + 11, report.getReportData().getData());
    // 61 is the upper limit: 61 - 8 = 53 fills the report to its last byte.
    report.setDataLength(61);
    EXPECT_EQ(53u, report.getReportData().size());
    // Lengths from a peer that run past the report or below the transfer header are refused.
    for (uint8_t length : {62, 255, 7, 0})
    {
        // 62 would need 54 bytes where 53 remain, and 7 or 0 cannot even cover the eight header
        // bytes, so subtracting would go below zero. The setter stores each value; the check
        // happens on reading.
        report.setDataLength(length);
        // The cast prints the length as a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_THROW(report.getReportData(), OutOfBoundsException) << int(length);
    }
}
