/*
 * Checks the detection of FT1.2 frames and their description as properties. Each table row is
 * wrapped in a buffer, classified by detectFrameType and isFt12Frame, and then described, after
 * which the listed fields are compared. Two further tests use VariableLengthFrame directly, for
 * input that ends early and for writing the start and end characters.
 */
#include "frame/ft12/Ft12Description.h"
#include "frame/ft12/VariableLengthFrame.h"
#include "support/FrameDescriptionChecks.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

using namespace lumora::frame::ft12;
using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::test::hexBytes;
using lumora::test::isUnreadable;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::test::propertyKeys;
using lumora::utility::PropertyCollection;

namespace {

struct Ft12Case
{
    const char* bytes;
    // Zero for no frame, otherwise equal to the first byte of the frame: E5, 10 or 68.
    uint8_t type;
    const char* name; // nullptr: no frame
    // Only the fields listed are compared. Real values are single bytes from 0 to 255, so -1 is
    // free to mark an unreadable one.
    std::vector<std::pair<std::string, int>> fields; // -1: "---"
    const char* data; // hex of "data", nullptr when not described or unreadable
};

void PrintTo(const Ft12Case& row, std::ostream* out)
{
    *out << (row.name ? row.name : "no frame") << ", type " << int(row.type);
}

class Ft12FrameTest : public ::testing::TestWithParam<Ft12Case>
{
};

} // namespace

TEST_P(Ft12FrameTest, detectsAndDescribes)
{
    const Ft12Case& c = GetParam();
    std::vector<uint8_t> bytes = hexBytes(c.bytes);
    Buffer view(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    EXPECT_EQ(c.type, detectFrameType(view));
    EXPECT_EQ(c.type != 0, isFt12Frame(view));

    PropertyCollection properties;
    describeFt12Frame(properties, view);
    // Bytes that are no frame must leave the collection empty, without even the protocol or the
    // raw data.
    if (!c.name)
    {
        EXPECT_TRUE(propertyKeys(properties).empty());
        return;
    }
    EXPECT_EQ("ft12", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ(c.name, propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(bytes, propertyBytes(properties, "frame.data"));
    for (const auto& field : c.fields)
    {
        if (field.second < 0)
        {
            EXPECT_TRUE(isUnreadable(properties, field.first)) << field.first;
        }
        else
        {
            EXPECT_EQ(field.second, propertyAs<uint8_t>(properties, field.first)) << field.first;
        }
    }
    if (c.data)
    {
        EXPECT_EQ(hexBytes(c.data), propertyBytes(properties, "data"));
    }
}

// Control byte 53 is 0101 0011 in binary: dir 0, prm 1, fcb 0, fcv 1 and function code 3. The
// description takes length1 bytes after it as data, also where length2 differs. With length 2, "A1
// F4" is therefore data in the eight-byte row, the checksum is 16 hex (22) and the end lies beyond
// the buffer. With length 5 the data itself does not fit and is unreadable too.
INSTANTIATE_TEST_SUITE_P(Frames, Ft12FrameTest,
    ::testing::Values(
        Ft12Case{"E5", 0xE5, "AckFrame", {{"ack", 229}}, nullptr},
        Ft12Case{"E5 E5", 0, nullptr, {}, nullptr},
        Ft12Case{"E6", 0, nullptr, {}, nullptr},
        Ft12Case{"", 0, nullptr, {}, nullptr},
        Ft12Case{"10 73 73 16", 0x10, "FixedLengthFrame",
            {{"start", 16}, {"dir", 0}, {"prm", 1}, {"fcb", 1}, {"fcv", 1}, {"function_code", 3},
                {"checksum", 0x73}, {"end", 22}},
            nullptr},
        Ft12Case{"10 73 73 00 16", 0, nullptr, {}, nullptr},
        Ft12Case{"10 73 73 15", 0, nullptr, {}, nullptr},
        Ft12Case{"68 02 02 68 53 A1 B2 06 16", 0x68, "VariableLengthFrame",
            {{"start1", 104}, {"length1", 2}, {"length2", 2}, {"start2", 104}, {"dir", 0}, {"prm", 1},
                {"fcb", 0}, {"fcv", 1}, {"function_code", 3}, {"checksum", 6}, {"end", 22}},
            "A1 B2"},
        Ft12Case{"68 02 02 68 53 A1 F4 16", 0x68, "VariableLengthFrame", {{"checksum", 22}, {"end", -1}},
            "A1 F4"},
        Ft12Case{"68 05 05 68 53 00 16", 0x68, "VariableLengthFrame",
            {{"length1", 5}, {"function_code", 3}, {"data", -1}, {"checksum", -1}, {"end", -1}}, nullptr},
        Ft12Case{"68 02 03 68 53 A1 B2 06 16", 0x68, "VariableLengthFrame",
            {{"length1", 2}, {"length2", 3}, {"checksum", 6}, {"end", 22}}, "A1 B2"},
        Ft12Case{"68 00 00 68 16 16", 0, nullptr, {}, nullptr}),
    lumora::test::PrintedName());

// Four bytes stop before the control byte at offset 4 and are refused. The fifth byte is enough to
// build the frame, and its low four bits give function code 3.
TEST(VariableLengthFrameTest, shortFramesAreBuiltAndDescribedWithPlaceholders)
{
    std::vector<uint8_t> bytes = hexBytes("68 03 03 68 53");
    EXPECT_THROW(VariableLengthFrame(bytes.data(), 4, true), BufferTooSmallException);
    VariableLengthFrame frame(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ(3, propertyAs<uint8_t>(properties, "function_code"));
    EXPECT_TRUE(isUnreadable(properties, "data"));
    EXPECT_TRUE(isUnreadable(properties, "checksum"));
    EXPECT_TRUE(isUnreadable(properties, "end"));
}

// The frame is attached, so initialize() changes the vector itself. With length 1 the data is at
// offset 5, the checksum at 6 and the end character at 7; the checksum and the lengths are left as
// they are.
TEST(VariableLengthFrameTest, initializeWritesStartAndEndCharacters)
{
    std::vector<uint8_t> bytes = hexBytes("00 01 01 00 53 AA 00 00");
    VariableLengthFrame frame(bytes.data(), bytes.size(), true);
    frame.initialize();
    EXPECT_EQ(hexBytes("68 01 01 68 53 AA 00 16"), bytes);

    // Length 5 puts the end character at offset 11, past these six bytes. The exception comes
    // before anything is written, so the start characters are still 00.
    std::vector<uint8_t> shortBytes = hexBytes("00 05 05 00 53 AA");
    VariableLengthFrame shortFrame(shortBytes.data(), shortBytes.size(), true);
    EXPECT_THROW(shortFrame.initialize(), OutOfBoundsException);
    EXPECT_EQ(hexBytes("00 05 05 00 53 AA"), shortBytes);
}
