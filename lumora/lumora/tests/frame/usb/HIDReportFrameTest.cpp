/*
 * Checks what HIDReportFrame and its start and partial forms have in common: 64 bytes at least,
 * the report id in byte 0, sequence number and packet type sharing byte 1, and the data length in
 * byte 2. Most reports come from countingReport(), so a field's value reveals its offset. The
 * tests also cover surplus bytes and a report that is shortened after construction.
 */
#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::usb::HIDReportFrame;
using lumora::frame::usb::HIDReportFramePartial;
using lumora::frame::usb::HIDReportFrameStart;
using lumora::test::isUnreadable;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

namespace {

/// A report whose byte i holds i, report id 1.
std::vector<uint8_t> countingReport(std::size_t size = 64)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // Must come after the loop, which writes 0 to byte 0.
    bytes[0] = 1;
    return bytes;
}

} // namespace

TEST(HIDReportFrameTest, refusesReportsBelowSixtyFourBytes)
{
    // The vector is larger than the sizes tried below, so 63 is refused for the size argument
    // alone.
    std::vector<uint8_t> bytes = countingReport(65);
    // The minimum has to hold for both ways of constructing a report, with attach set and not set.
    for (bool attach : {true, false})
    {
        EXPECT_THROW(HIDReportFrame(bytes.data(), 63, attach), BufferTooSmallException);
        EXPECT_THROW(HIDReportFrameStart(bytes.data(), 63, attach), BufferTooSmallException);
        EXPECT_THROW(HIDReportFramePartial(bytes.data(), 63, attach), BufferTooSmallException);
        EXPECT_NO_THROW(HIDReportFrame(bytes.data(), 64, attach));
    }
    try
    {
        HIDReportFrame(bytes.data(), 0, true);
        FAIL();
    }
    catch (const lumora::frame::FrameException& e)
    {
        EXPECT_EQ(0x7002, e.code());
    }
}

TEST(HIDReportFrameTest, bytesPastTheReportShowOnlyInFrameData)
{
    // One byte beyond the 64 is accepted. It shows in frame.size and frame.data, but the body
    // still ends at byte 63: values 3 to 63, 61 bytes.
    std::vector<uint8_t> bytes = countingReport(65);
    HIDReportFrame report(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    report.toProperties(properties);
    EXPECT_EQ(65u, propertyAs<uint32_t>(properties, "frame.size"));
    EXPECT_EQ(bytes, propertyBytes(properties, "frame.data"));
    std::vector<uint8_t> body = propertyBytes(properties, "report_body");
    ASSERT_EQ(61u, body.size());
    EXPECT_EQ(3, body.front());
    EXPECT_EQ(63, body.back());
}

TEST(HIDReportFrameTest, defaultReportHoldsReportIdOne)
{
    HIDReportFrame report;
    ASSERT_EQ(64u, report.size());
    EXPECT_EQ(64u, report.capacity());
    std::vector<uint8_t> expected(64, 0);
    expected[0] = 1;
    EXPECT_EQ(expected, report.getVector());
    EXPECT_TRUE(report.isValid());
}

TEST(HIDReportFrameTest, headerNibblesAreWrittenIndependently)
{
    HIDReportFrame report;
    report.setByte(1, 0x05);
    // Only the low four bits are used: 0x12 becomes 2, which replaces the high half of 0x05 and
    // gives 0x25 with the packet type untouched.
    report.setSequenceNumber(0x12);
    EXPECT_EQ(0x25, report.getByte(1));
    report.setByte(1, 0x20);
    // The reverse case: 0x13 is cut to 3 and fills the low half of 0x20, so the sequence number 2
    // survives.
    report.setPacketType(0x13);
    EXPECT_EQ(0x23, report.getByte(1));
    EXPECT_EQ(2, report.getSequenceNumber());
    EXPECT_EQ(3, report.getPacketType());
    report.setDataLength(61);
    EXPECT_EQ(61, report.getDataLength());
}

TEST(HIDReportFrameTest, initializeRestoresOnlyTheReportId)
{
    std::vector<uint8_t> bytes = countingReport();
    bytes[0] = 0;
    HIDReportFrame report(bytes.data(), bytes.size(), true);
    EXPECT_TRUE(report.isValid()); // any report id
    EXPECT_EQ(0, report.getReportId());
    report.initialize();
    EXPECT_EQ(1, bytes[0]);
    // Byte 2 still holds its counting value, so the data length was not reset.
    EXPECT_EQ(2, bytes[2]);
}

TEST(HIDReportFrameTest, reportCutAfterConstructionDescribesWhatItHas)
{
    std::vector<uint8_t> bytes = countingReport();
    bytes[1] = 0x13;
    HIDReportFrame report(bytes.data(), bytes.size(), true);
    // Two bytes keep the report id and the shared byte 1; the data length and the body are cut off
    // and become unreadable, yet describing the report does not throw.
    report.setSize(2);
    PropertyCollection properties;
    report.toProperties(properties);
    EXPECT_EQ("usb", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ("HIDReportFrame", propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "report_id"));
    EXPECT_EQ(1, propertyAs<uint8_t>(properties, "sequence_number"));
    EXPECT_EQ(3, propertyAs<uint8_t>(properties, "packet_type"));
    EXPECT_TRUE(isUnreadable(properties, "data_length"));
    EXPECT_TRUE(isUnreadable(properties, "report_body"));
    EXPECT_THROW(report.setDataLength(3), OutOfBoundsException);
    // The vector still has this byte in memory, but the setter respects the reduced size and
    // throws before writing.
    EXPECT_EQ(2, bytes[2]);
}
