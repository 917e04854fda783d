/*
 * Checks how raw bus frames wrapped in a busmonitor message are classified, described as
 * properties, converted to L_Data and given additional info. The first raw byte after the
 * additional info selects the format, and the data frame fields are read only for standard and
 * extended frames. Most tests lay a frame over a byte vector without copying it, so that vector
 * has to outlive the frame. Conversion builds a new message, while setting additional info changes
 * the frame's own buffer.
 */
#include "frame/knx/Busmonitor.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::FrameException;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::Busmonitor;
using lumora::utility::PropertyCollection;

namespace {

using Bytes = std::vector<uint8_t>;

// L_Busmon.ind, standard group value write 1.1.1 -> 1/1/1 value 1, checksum 0x5A
const Bytes STANDARD = {0x2B, 0x00, 0xBC, 0x11, 0x01, 0x09, 0x01, 0xE1, 0x00, 0x81, 0x5A};
// The same telegram in extended format. Bit 7 of 0x3C is clear, address type and hop count have
// their own byte 0xE0 before the source, and the length 0x01 follows the destination. The standard
// form packs both into 0xE1.
const Bytes EXTENDED = {0x2B, 0x00, 0x3C, 0xE0, 0x11, 0x01, 0x09, 0x01, 0x01, 0x00, 0x81, 0x5A};

// If toProperties throws, the keys written so far are lost with the local collection. Tests that
// inspect a partly filled collection therefore call toProperties themselves.
PropertyCollection describe(const Bytes& bytes)
{
    Busmonitor frame(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    PropertyCollection properties;
    frame.toProperties(properties);
    return properties;
}

struct RawCase
{
    Bytes bytes;
    std::string format;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RawCase. The text is not unique: both l_ack rows print as "l_ack over 3 bytes".
void PrintTo(const RawCase& row, std::ostream* out)
{
    *out << row.format << " over " << row.bytes.size() << " bytes";
}

class RawFrameKind : public ::testing::TestWithParam<RawCase>
{
};

} // namespace

// Control byte 0xBC is 1011 1100: bit 7 gives frame type 1, bit 5 repeat 1 and bits 3-2 priority
// 3. Byte 0xE1 is 1110 0001: address type 1, hop count 6, length 1. The last byte is the checksum
// and must stay out of the APDU, which is 0x00 0x81.
TEST(BusmonitorTest, describesAStandardDataFrame)
{
    PropertyCollection properties = describe(STANDARD);
    EXPECT_EQ("Busmonitor", properties.getPropertyString("frame.name"));
    EXPECT_EQ("l_data", properties.getPropertyString("frame_format"));
    EXPECT_EQ(0x2B, properties.getAs<int>("message_code"));
    EXPECT_EQ(1, properties.getAs<int>("control_field_1.frame_type_flag"));
    EXPECT_EQ(1, properties.getAs<int>("control_field_1.repeat_flag"));
    EXPECT_EQ(3, properties.getAs<int>("control_field_1.priority"));
    EXPECT_EQ(1, properties.getAs<int>("control_field_2.destination_address_type"));
    EXPECT_EQ(6, properties.getAs<int>("control_field_2.hop_count"));
    EXPECT_EQ(0x1101, properties.getAs<int>("source"));
    EXPECT_EQ(0x0901, properties.getAs<int>("destination"));
    EXPECT_EQ(1, properties.getAs<int>("npdu.length"));
    EXPECT_EQ(0, properties.getAs<int>("tpdu.numbered"));
    EXPECT_EQ(0x5A, properties.getAs<int>("checksum"));
    EXPECT_EQ("GroupValueWriteShort", properties.getPropertyString("apdu.frame.name"));
    EXPECT_EQ((Bytes{0x00, 0x81}), properties.getProperty("apdu.frame.data").extract<Bytes>());
    EXPECT_EQ(STANDARD, properties.getProperty("frame.data").extract<Bytes>());
}

TEST(BusmonitorTest, describesAnExtendedDataFrame)
{
    PropertyCollection properties = describe(EXTENDED);
    EXPECT_EQ(0, properties.getAs<int>("control_field_1.frame_type_flag"));
    EXPECT_EQ("ControlField2", properties.getPropertyString("control_field_2.frame.name"));
    EXPECT_EQ(6, properties.getAs<int>("control_field_2.hop_count"));
    EXPECT_EQ(0x0901, properties.getAs<int>("destination"));
    EXPECT_EQ(1, properties.getAs<int>("npdu.length"));
    EXPECT_EQ("GroupValueWriteShort", properties.getPropertyString("apdu.frame.name"));
}

// The conversion replaces message code 0x2B with 0x29 and drops the checksum. A standard frame
// also has 0xE1 split into 0xE0 before the source and length 0x01 after the destination, so it
// stays at 11 bytes while the extended one shrinks from 12 to 11.
TEST(BusmonitorTest, convertsDataFramesToLData)
{
    Busmonitor standard(STANDARD.data(), static_cast<uint32_t>(STANDARD.size()), true);
    EXPECT_EQ((Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x09, 0x01, 0x01, 0x00, 0x81}),
        standard.toLpdu().getVector());
    Busmonitor extended(EXTENDED.data(), static_cast<uint32_t>(EXTENDED.size()), true);
    EXPECT_EQ((Bytes{0x29, 0x00, 0x3C, 0xE0, 0x11, 0x01, 0x09, 0x01, 0x01, 0x00, 0x81}),
        extended.toLpdu().getVector());
    EXPECT_EQ(0x2B, STANDARD[0]); // the message is not changed
}

TEST(BusmonitorTest, additionalInfoIsKeptForExtendedAndDroppedForStandardFrames)
{
    // The info length 3 covers one entry: type 0x03, length 0x01, value 0x05. The insert below
    // starts at offset 2 to skip the original message code and its zero info length.
    Bytes extended = {0x2B, 0x03, 0x03, 0x01, 0x05};
    extended.insert(extended.end(), EXTENDED.begin() + 2, EXTENDED.end());
    Busmonitor frame(extended.data(), static_cast<uint32_t>(extended.size()), true);
    EXPECT_EQ((Bytes{0x29, 0x03, 0x03, 0x01, 0x05, 0x3C, 0xE0, 0x11, 0x01, 0x09, 0x01, 0x01, 0x00, 0x81}),
        frame.toLpdu().getVector());
    EXPECT_EQ(0x1101, frame.getSourceAddress());
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("Seq=5", properties.getPropertyString("additional_info.0_info.info:description"));

    // With the same info in front, the standard frame converts to a message whose info length is
    // 0. The address getter must still skip the three info bytes to find the destination.
    Bytes standard = {0x2B, 0x03, 0x03, 0x01, 0x05};
    standard.insert(standard.end(), STANDARD.begin() + 2, STANDARD.end());
    Busmonitor standardFrame(standard.data(), static_cast<uint32_t>(standard.size()), true);
    EXPECT_EQ((Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x09, 0x01, 0x01, 0x00, 0x81}),
        standardFrame.toLpdu().getVector());
    EXPECT_EQ(0x0901, standardFrame.getDestinationAddress());
    // In a standard frame the length shares its byte with address type and hop count, so the mask
    // takes 1 out of 0xE1.
    EXPECT_EQ(1, standardFrame.getNpdu().getLength() & 0x0F);
}

// Frames that carry no data must still report their format and raw bytes, but no source address.
TEST_P(RawFrameKind, describesTheFrameFormat)
{
    PropertyCollection properties = describe(GetParam().bytes);
    EXPECT_EQ(GetParam().format, properties.getPropertyString("frame_format"));
    EXPECT_TRUE(properties.hasProperty("frame.data"));
    EXPECT_FALSE(properties.hasProperty("source"));
}

// Single bits decide here: 0x2C differs from the extended data control byte 0x3C in bit 4 alone,
// yet is l_invalid. 0xCC and 0x0C differ in bits 7 and 6 and are both l_ack.
INSTANTIATE_TEST_SUITE_P(Kinds, RawFrameKind,
    ::testing::Values(RawCase{{0x2B, 0x00, 0xCC}, "l_ack"}, RawCase{{0x2B, 0x00, 0x0C}, "l_ack"},
        RawCase{{0x2B, 0x00, 0xF0}, "l_poll"}, RawCase{{0x2B, 0x00, 0x47}, "l_invalid"},
        RawCase{{0x2B, 0x00, 0x2C}, "l_invalid"}),
    lumora::test::PrintedName());

TEST(BusmonitorTest, acknowledgeFrameIsNoDataFrame)
{
    const Bytes ack = {0x2B, 0x00, 0xCC};
    Busmonitor frame(ack.data(), 3, true);
    EXPECT_TRUE(frame.isAcknowledgeFrame());
    EXPECT_EQ(0xCC, describe(ack).getAs<int>("l_ack_type"));
    // EXPECT_THROW checks just the type, so the exception is caught by hand to compare code and
    // message. FAIL() is reached when nothing was thrown.
    try
    {
        frame.toLpdu();
        FAIL();
    }
    catch (const FrameException& e)
    {
        EXPECT_EQ(0x7000, e.code());
        EXPECT_EQ("The busmonitor frame is not a data frame", e.message());
    }
}

// Construction accepts a short message; the exception comes from toProperties once it needs a
// missing byte. Keys written before that point stay in the caller's collection.
TEST(BusmonitorTest, shortMessagesThrowAfterTheirHeader)
{
    const Bytes two = {0x2B, 0x00};
    EXPECT_FALSE(Busmonitor(two.data(), 2, true).isValid());
    PropertyCollection properties;
    EXPECT_THROW(Busmonitor(two.data(), 2, true).toProperties(properties), OutOfBoundsException);
    EXPECT_EQ(0x2B, properties.getAs<int>("message_code"));
    EXPECT_EQ(0, properties.getAs<int>("additional_info_length"));

    const Bytes cut(STANDARD.begin(), STANDARD.begin() + 7); // ends after the destination
    PropertyCollection cutProperties;
    EXPECT_THROW(Busmonitor(cut.data(), 7, true).toProperties(cutProperties), OutOfBoundsException);
    EXPECT_TRUE(cutProperties.hasProperty("control_field_1.priority"));
    // Bytes 3 and 4 do hold the source, but the exception comes before that key is written.
    EXPECT_FALSE(cutProperties.hasProperty("source"));
    EXPECT_FALSE(cutProperties.hasProperty("frame.data"));
}

TEST(BusmonitorTest, hasApduNeedsTpciApciAndChecksum)
{
    // One byte, the TPCI 0x00, stands between 0xE0 and the checksum 0x5A. Counting the checksum as
    // payload would wrongly make this a two-byte APDU.
    const Bytes noApci = {0x2B, 0x00, 0xBC, 0x11, 0x01, 0x09, 0x01, 0xE0, 0x00, 0x5A};
    EXPECT_FALSE(Busmonitor(noApci.data(), 10, true).hasApdu());
    EXPECT_TRUE(Busmonitor(STANDARD.data(), 11, true).hasApdu());
    const Bytes empty;
    EXPECT_FALSE(Busmonitor(empty.data(), 0, true).hasApdu());
}

TEST(BusmonitorTest, setAdditionalInfoMovesTheRawFrame)
{
    // This frame owns its buffer, so it can grow and shrink. Ten info bytes move the raw byte from
    // index 2 to 12, giving 2 + 10 + 1 = 13 bytes; replacing them with three brings it back to
    // index 5.
    Busmonitor frame;
    frame.setByte(2, 0xCC);
    frame.setAdditionalInfo(Buffer(Bytes{0x03, 0x01, 0x00, 0x04, 0x02, 0x01, 0x2C, 0x03, 0x01, 0x00}));
    EXPECT_EQ(13u, frame.size());
    EXPECT_EQ(10, frame.getByte(1));
    EXPECT_EQ(0xCC, frame.getByte(12));
    frame.setAdditionalInfo(Buffer(Bytes{0x03, 0x01, 0x07}));
    EXPECT_EQ((Bytes{0x00, 0x03, 0x03, 0x01, 0x07, 0xCC}), frame.getVector());

    // A frame laid over foreign memory cannot grow from 11 to 14 bytes. The length byte must still
    // be 0 after the exception, so the failed call leaves no half-changed header.
    Busmonitor view(STANDARD.data(), static_cast<uint32_t>(STANDARD.size()), true);
    EXPECT_THROW(view.setAdditionalInfo(Buffer(Bytes{0x03, 0x01, 0x07})), OutOfBoundsException);
    EXPECT_EQ(0x00, STANDARD[1]);
}
