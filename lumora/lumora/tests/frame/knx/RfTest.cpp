/*
 * Checks how an Rf frame is validated, converted to a Busmonitor message and described as
 * properties. rfFrame builds well-formed input in which data bytes that are not set on purpose
 * equal their own index, so an expected 13 tells which radio byte was copied. A parameterised
 * table covers the length rule, and the tests after it send built frames through toBusmonitor or
 * toProperties. The last test comes from the other side, with a Busmonitor message that wraps a
 * radio frame.
 */
#include "frame/knx/Busmonitor.h"
#include "frame/knx/Rf.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::Busmonitor;
using lumora::frame::knx::Rf;
using lumora::utility::PropertyCollection;

namespace {

using Bytes = std::vector<uint8_t>;

// A radio frame of the given size with a matching L-field; data bytes are
// numbered, CRC bytes are 0xCC so that a test sees where they went.
Bytes rfFrame(uint32_t size, uint8_t linkByte)
{
    Bytes bytes(size, 0);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // The first block takes 12 bytes and each later one up to 16 data bytes plus a CRC pair;
    // adding 17 before the division rounds a partial block up. Size 23 gives 1 + 28 / 18 = 2
    // blocks, size 40 gives 1 + 45 / 18 = 3.
    const uint32_t blocks = 1 + (size - 12 + 17) / 18;
    // The L-field counts neither itself nor the CRC pairs: 23 - 1 - 4 = 18.
    bytes[0] = static_cast<uint8_t>(size - 1 - 2 * blocks);
    bytes[1] = 0x44;
    bytes[2] = 0xFF;
    bytes[3] = 0x03; // RF-Info: battery ok, unidirectional
    // Written without a size check, so callers must ask for at least 12 bytes.
    bytes[10] = bytes[11] = 0xCC;
    for (uint32_t crc = 12 + 16; crc < size; crc += 18)
    {
        bytes[crc] = 0xCC;
        if (crc + 1 < size)
            bytes[crc + 1] = 0xCC;
    }
    // The last block may be partial, so its CRC pair is placed from the end: 21 and 22 for 23
    // bytes.
    bytes[size - 2] = bytes[size - 1] = 0xCC;
    if (size > 17)
    {
        bytes[12] = 0x05;
        bytes[17] = linkByte;
    }
    return bytes;
}

struct ValidityCase
{
    uint32_t size;
    uint8_t lField;
    uint8_t frameControl;
    bool valid;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ValidityCase. The casts to int keep the uint8_t fields from printing as characters.
void PrintTo(const ValidityCase& row, std::ostream* out)
{
    *out << row.size << " bytes, L field " << int(row.lField)
         << ", frame control " << int(row.frameControl) << (row.valid ? ": valid" : ": invalid");
}

class RfValidity : public ::testing::TestWithParam<ValidityCase>
{
};

} // namespace

TEST_P(RfValidity, followsTheLengthRule)
{
    const ValidityCase& c = GetParam();
    Bytes bytes(c.size, 0);
    bytes[0] = c.lField;
    if (c.size > 2)
    {
        bytes[1] = c.frameControl;
        bytes[2] = 0xFF;
    }
    EXPECT_EQ(c.valid, Rf(bytes.data(), c.size, true).isValid());
}

// The matching L field is size - 1 - 2 * blocks: 12 gives 9, 30 gives 25, and 31 opens a third
// block and gives 24. Counting only two blocks for 31 bytes would give 26, which has to fail. Size
// 11 with 8 fits the formula but is shorter than the first block.
INSTANTIATE_TEST_SUITE_P(Lengths, RfValidity,
    ::testing::Values(ValidityCase{12, 9, 0x44, true}, ValidityCase{12, 10, 0x44, false},
        ValidityCase{12, 9, 0x46, false}, ValidityCase{30, 25, 0x44, true}, ValidityCase{31, 24, 0x44, true},
        ValidityCase{31, 26, 0x44, false}, ValidityCase{11, 8, 0x44, false}, ValidityCase{1, 0, 0, false}),
    lumora::test::PrintedName());

TEST(RfTest, convertsATwoBlockFrame)
{
    const Bytes rf = rfFrame(23, 0xB3); // second block: 9 data bytes
    const Busmonitor message = Rf(rf.data(), 23, true).toBusmonitor();
    // The equal sizes are a coincidence: the 40-byte frame of the next test becomes 38 bytes.
    ASSERT_EQ(23u, message.size());
    EXPECT_EQ(0x10, message.getByte(0));
    EXPECT_EQ(0x0A, message.getByte(1));
    // Type 0x02, length 0x08, RF-Info 0x03, radio bytes 4 to 9, then 1, which is bits 3-1 of the
    // link byte 0xB3.
    EXPECT_EQ((Bytes{0x02, 0x08, 0x03, 4, 5, 6, 7, 8, 9, 1}), message.getVector(2, 10));
    // Bit 0 of the link byte shows up as bit 4 here: 0xB3 gives 0x3C, while 0x60 gives 0x2C below.
    EXPECT_EQ(0x3C, message.getByte(12));
    // Matches the high nibble of link byte 0xB3 joined to the low nibble of byte 12, 0x05.
    EXPECT_EQ(0xB5, message.getByte(13));
    EXPECT_EQ((Bytes{13, 14, 15, 16}), message.getVector(14, 4));
    // The length leaves out the first of the bytes that follow: 18, 19 and 20 give 2.
    EXPECT_EQ(2, message.getByte(18));
    EXPECT_EQ((Bytes{18, 19, 20}), message.getVector(19, 3));
    EXPECT_EQ(0xFF, message.getByte(22));
    EXPECT_TRUE(message.isDataFrame());
    EXPECT_TRUE(message.isExtendedFrame());
}

TEST(RfTest, threeBlockFrameLosesEveryCrcPair)
{
    const uint32_t size = 40;
    const Bytes rf = rfFrame(size, 0x60);
    ASSERT_TRUE(Rf(rf.data(), size, true).isValid());
    const Busmonitor message = Rf(rf.data(), size, true).toBusmonitor();
    EXPECT_EQ(0x2C, message.getByte(12));
    Bytes expected;
    // Starts at 19 because rf[18] lands in message byte 19, which the length does not count.
    // Indexes 19 to 37 without the CRC pair at 28 and 29 leave 17 bytes.
    for (uint32_t i = 19; i < size - 2; ++i)
        if (i != 28 && i != 29)
            expected.push_back(rf[i]);
    EXPECT_EQ(expected, message.getVector(20, message.size() - 21));
    EXPECT_EQ(expected.size(), message.getByte(18));
    EXPECT_EQ(0xFF, message.getByte(message.size() - 1));
}

TEST(RfTest, describesItselfAsItsBusmonitorMessage)
{
    const Bytes rf = rfFrame(23, 0xB3);
    PropertyCollection properties;
    Rf(rf.data(), 23, true).toProperties(properties);
    EXPECT_EQ("Busmonitor", properties.getPropertyString("frame.name"));
    // The name is that of the converted message, but the data stays the raw radio bytes.
    EXPECT_EQ(rf, properties.getProperty("frame.data").extract<Bytes>());
    EXPECT_EQ(23u, properties.getAs<uint32_t>("frame.size"));
    EXPECT_EQ(1, properties.getAs<int>("control_field_1.system_broadcast_flag"));

    // Differs from 0xB3 only in bit 0, so the flag must follow that bit.
    const Bytes systemBroadcast = rfFrame(23, 0xB2);
    PropertyCollection broadcastProperties;
    Rf(systemBroadcast.data(), 23, true).toProperties(broadcastProperties);
    EXPECT_EQ(0, broadcastProperties.getAs<int>("control_field_1.system_broadcast_flag"));
}

TEST(RfTest, oneBlockFrameIsValidButCannotBeConverted)
{
    // Twelve bytes are just the first block: enough for the length rule, but without the link byte
    // at 17.
    Bytes oneBlock = rfFrame(12, 0);
    Rf frame(oneBlock.data(), 12, true);
    EXPECT_TRUE(frame.isValid());
    EXPECT_THROW(frame.toBusmonitor(), OutOfBoundsException);
    PropertyCollection properties;
    EXPECT_THROW(frame.toProperties(properties), OutOfBoundsException);

    // 19 and 20 bytes have no TPCI: converted without reading or writing out of bounds
    for (uint32_t size : {19u, 20u})
    {
        Bytes bytes(size, 0);
        EXPECT_NO_THROW(Rf(bytes.data(), size, true).toBusmonitor()) << size;
    }
}

TEST(RfTest, busmonitorMessageCarryingARadioFrameTakesTheRfPath)
{
    const Bytes rf = rfFrame(23, 0xB3);
    Bytes message = {0x2B, 0x03, 0x03, 0x01, 0x00};
    message.insert(message.end(), rf.begin(), rf.end());
    Busmonitor frame(message.data(), static_cast<uint32_t>(message.size()), true);
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("Busmonitor", properties.getPropertyString("frame.name"));
    EXPECT_EQ(0x2B, properties.getAs<int>("message_code"));
    // The message's own length byte says 3; the 10 bytes built from the radio frame are added to
    // it.
    EXPECT_EQ(13u, properties.getAs<uint32_t>("additional_info_length"));
    EXPECT_EQ(2u, properties.getAs<uint32_t>("additional_info.#_info"));
    EXPECT_EQ("Busmonitor Status", properties.getPropertyString("additional_info.0_info.type:description"));
    EXPECT_EQ("RF Info", properties.getPropertyString("additional_info.1_info.type:description"));
    EXPECT_EQ("DO/SN=04 05 06 07 08 09 LFN=1 Bat=Ok Dir=Uni",
        properties.getPropertyString("additional_info.1_info.info:description"));
    EXPECT_FALSE(properties.hasProperty("checksum"));
    // Radio bytes 13 and 14, so the address is read from the converted frame.
    EXPECT_EQ(0x0D0E, properties.getAs<int>("source"));
    EXPECT_EQ(message, properties.getProperty("frame.data").extract<Bytes>());
}
