/*
 * Checks HIDReportFramePartial, the report form whose body follows directly after the three header
 * bytes. Each test attaches it to the memory of a 64-byte HIDReportFrame, so changes through one
 * object are visible in the other. The body is the fixed rest of the report, while the report data
 * is limited by the data length field.
 */
#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::OutOfBoundsException;
using lumora::frame::usb::HIDReportFrame;
using lumora::frame::usb::HIDReportFramePartial;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

TEST(HIDReportFramePartialTest, describesTheWholeBodyWhateverTheDataLength)
{
    HIDReportFrame report;
    report.setSequenceNumber(2);
    report.setPacketType(6);
    report.setDataLength(10);
    // The mark lies in the last byte, far beyond the ten data bytes announced, to show that the
    // described body ignores the data length: 64 - 3 = 61 bytes.
    report.setByte(63, 0xAB);
    HIDReportFramePartial partial(report.getData(), report.size(), true);

    PropertyCollection properties;
    partial.toProperties(properties);
    EXPECT_EQ("HIDReportFramePartial", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(2, propertyAs<uint8_t>(properties, "sequence_number"));
    EXPECT_EQ(6, propertyAs<uint8_t>(properties, "packet_type"));
    EXPECT_EQ(10, propertyAs<uint8_t>(properties, "data_length"));
    std::vector<uint8_t> body = propertyBytes(properties, "report_body");
    ASSERT_EQ(61u, body.size());
    EXPECT_EQ(0xAB, body.back());
    // Fields of a transfer header are not described here; those bytes are part of the body.
    EXPECT_FALSE(properties.hasProperty("protocol_id"));
}

TEST(HIDReportFramePartialTest, bodyViewStartsAtByteThree)
{
    HIDReportFrame report;
    HIDReportFramePartial partial(report.getData(), report.size(), true);
    lumora::frame::Buffer body = partial.getReportBody();
    ASSERT_EQ(61u, body.size());
    // Body index 0 is report byte 3 and index 60 is byte 63, so both ends of the view are checked.
    body.setByte(0, 0x11);
    body.setByte(60, 0x22);
    EXPECT_EQ(0x11, report.getByte(3));
    EXPECT_EQ(0x22, report.getByte(63));
}

TEST(HIDReportFramePartialTest, reportDataRefusesLengthsAboveTheReport)
{
    HIDReportFrame report;
    HIDReportFramePartial partial(report.getData(), report.size(), true);
    // 61 is the most that fits behind three header bytes in 64.
    partial.setDataLength(61);
    EXPECT_EQ(61u, partial.getReportData().size());
    partial.setDataLength(1);
    EXPECT_EQ(1u, partial.getReportData().size());
    // The setter accepts 62; the error comes only when the data is requested.
    partial.setDataLength(62);
    EXPECT_THROW(partial.getReportData(), OutOfBoundsException);
}
