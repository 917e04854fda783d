/*
 * Checks two functions on raw report bytes: isValidReport(), which accepts or rejects a report by
 * its size and header values, and reportToProperties(), which picks the class that describes it.
 * report() builds the input and valid() hands it over as an attached view. The two are
 * independent: a report can be described without being valid.
 */
#include "frame/FrameException.h"
#include "frame/usb/ReportDescription.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::usb::isValidReport;
using lumora::frame::usb::reportToProperties;
using lumora::test::propertyAs;
using lumora::utility::PropertyCollection;

namespace {

std::vector<uint8_t> report(uint8_t packetInfo, uint8_t dataLength, std::size_t size = 64, uint8_t id = 1)
{
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = id;
    bytes[1] = packetInfo;
    bytes[2] = dataLength;
    return bytes;
}

bool valid(const std::vector<uint8_t>& bytes)
{
    return isValidReport(Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
}

} // namespace

TEST(ReportDescriptionTest, validReportsHaveKnxHeaderValues)
{
    // 0x3D is 61, the largest data length; 62 and 0 are refused below. The size must be exactly
    // 64, and the report id must be 1.
    EXPECT_TRUE(valid(report(0x13, 0x3D)));
    EXPECT_TRUE(valid(report(0x56, 1)));
    EXPECT_FALSE(valid(report(0x13, 62)));
    EXPECT_FALSE(valid(report(0x13, 0)));
    EXPECT_FALSE(valid(report(0x13, 0x3D, 63)));
    EXPECT_FALSE(valid(report(0x13, 0x3D, 65)));
    EXPECT_FALSE(valid(report(0x13, 0x3D, 64, 2)));
    // The high half of the byte is the sequence number: 0 and 6 are refused, while 1 and 5 pass
    // above.
    EXPECT_FALSE(valid(report(0x03, 0x3D)));
    EXPECT_FALSE(valid(report(0x63, 0x3D)));
    // The low half is the packet type: 2 and 7 fall outside, while 3 and 6 are accepted above.
    EXPECT_FALSE(valid(report(0x12, 0x3D)));
    EXPECT_FALSE(valid(report(0x17, 0x3D)));
    // An empty buffer gives false instead of an exception.
    EXPECT_FALSE(valid({}));
}

TEST(ReportDescriptionTest, sequenceNumberAloneChoosesTheClass)
{
    struct Case
    {
        uint8_t packetInfo;
        const char* name;
    };
    // Sequence number 1 selects the start form for packet types 3 and 4 alike. 0x06 has sequence
    // number 0, which isValidReport() would refuse, yet it is still described as a partial report.
    for (const Case& c : {Case{0x13, "HIDReportFrameStart"}, Case{0x14, "HIDReportFrameStart"},
             Case{0x23, "HIDReportFramePartial"}, Case{0x06, "HIDReportFramePartial"}})
    {
        std::vector<uint8_t> bytes = report(c.packetInfo, 10);
        PropertyCollection properties;
        reportToProperties(properties, Buffer(bytes.data(), 64, true));
        EXPECT_EQ(c.name, propertyAs<std::string>(properties, "frame.name")) << int(c.packetInfo);
        EXPECT_EQ("usb", propertyAs<std::string>(properties, "frame.protocol"));
    }
    std::vector<uint8_t> shortBytes = report(0x13, 10, 63);
    PropertyCollection properties;
    // One byte short of 64 is an error here, whereas isValidReport() just returns false for that
    // size.
    EXPECT_THROW(reportToProperties(properties, Buffer(shortBytes.data(), 63, true)), BufferTooSmallException);
}
