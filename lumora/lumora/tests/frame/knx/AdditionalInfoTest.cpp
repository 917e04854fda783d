/*
 * Checks how a region of additional info blocks, each a type byte, a length byte and that many
 * data bytes, is turned into properties. A table drives the texts for the first block; separate
 * tests cover numbering, truncation, the empty region and building a block by hand. The walk over
 * a region ends quietly at a block that does not fit, while describing such a block on its own
 * throws.
 */
#include "frame/knx/AdditionalInfo.h"
#include "frame/knx/GenericAdditionalInfo.h"
#include "support/PrintedName.h"
#include "utility/PropertyAttributes.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::OutOfBoundsException;
using lumora::frame::knx::AdditionalInfo;
using lumora::frame::knx::GenericAdditionalInfo;
using lumora::utility::PropertyCollection;

namespace {

struct InfoCase
{
    std::vector<uint8_t> region;
    // Selects the label of the address in an RF block: 0 gives SN, 1 gives DO and 255 gives DO/SN.
    uint8_t rfAddressKind;
    std::string typeName;
    std::string text;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print a row.
void PrintTo(const InfoCase& row, std::ostream* out)
{
    *out << row.typeName << ", RF address kind " << int(row.rfAddressKind);
}

class AdditionalInfoText : public ::testing::TestWithParam<InfoCase>
{
};

PropertyCollection describe(const std::vector<uint8_t>& region, uint8_t rfAddressKind)
{
    AdditionalInfo info(region.data(), static_cast<uint32_t>(region.size()), true);
    PropertyCollection properties;
    info.describe(properties, rfAddressKind);
    return properties;
}

} // namespace

TEST_P(AdditionalInfoText, describesTheFirstBlock)
{
    const InfoCase& c = GetParam();
    PropertyCollection properties = describe(c.region, c.rfAddressKind);
    EXPECT_EQ(c.typeName, properties.getPropertyString("0_info.type:description"));
    EXPECT_EQ(c.text, properties.getPropertyString("0_info.info:description"));
    // Type and length are read straight from the region, so a row needs at least two bytes even
    // when its block has no data.
    EXPECT_EQ(c.region[0], properties.getAs<int>("0_info.type"));
    EXPECT_EQ(c.region[1], properties.getAs<int>("0_info.length"));
    EXPECT_EQ("", properties.getPropertyString("0_info.info"));
    EXPECT_EQ("GenericAdditionalInfo", properties.getPropertyString("0_info.frame.name"));
}

// The low three bits of the status byte are the sequence number: A5 = 1010 0101 gives Seq=5 with F
// P, and 5F = 0101 1111 gives Seq=7 with B O L. Two-byte ticks are padded to five digits,
// four-byte ticks to ten. A known type with the wrong length keeps its type name, and just its
// text becomes invalid.
INSTANTIATE_TEST_SUITE_P(Blocks, AdditionalInfoText,
    ::testing::Values(InfoCase{{0x03, 0x01, 0x00}, 255, "Busmonitor Status", "Seq=0"},
        InfoCase{{0x03, 0x01, 0xA5}, 255, "Busmonitor Status", "Seq=5 F P"},
        InfoCase{{0x03, 0x01, 0x5F}, 255, "Busmonitor Status", "Seq=7 B O L"},
        InfoCase{{0x04, 0x02, 0x01, 0x2C}, 255, "Relative Timestamp", "Ticks=00300"},
        InfoCase{{0x06, 0x04, 0x00, 0x00, 0x01, 0x00}, 255, "Extended Relative Timestamp", "Ticks=0000000256"},
        InfoCase{{0x05, 0x04, 0x00, 0x01, 0x00, 0x00}, 255, "Time Delay", "Counter=65536"},
        InfoCase{{0x01, 0x02, 0x12, 0xAB}, 255, "PL Info", "PL DoA=12 AB"},
        InfoCase{{0x02, 0x08, 0x03, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78, 0x2A}, 0, "RF Info",
            "SN=00 FA 12 34 56 78 LFN=42 Bat=Ok Dir=Uni"},
        InfoCase{{0x02, 0x08, 0x00, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78, 0x00}, 1, "RF Info",
            "DO=00 FA 12 34 56 78 LFN=0 Bat=Weak Dir=Bi"},
        InfoCase{{0x02, 0x08, 0x03, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78, 0x2A}, 255, "RF Info",
            "DO/SN=00 FA 12 34 56 78 LFN=42 Bat=Ok Dir=Uni"},
        InfoCase{{0x02, 0x07, 0x03, 0x00, 0xFA, 0x12, 0x34, 0x56, 0x78}, 0, "RF Info", "<invalid>"},
        InfoCase{{0x07, 0x01, 0x55}, 255, "<unknown>", "<unknown>"},
        InfoCase{{0x03, 0x00}, 255, "Busmonitor Status", "<invalid>"}),
    lumora::test::PrintedName());

// Keys count blocks from 0, descriptions from 1. The second block starts at offset 3, after the
// first one's 2 + 1 bytes, and its frame data includes the type and length bytes.
TEST(AdditionalInfoTest, numbersBlocksAndDescribesThem)
{
    PropertyCollection properties = describe({0x03, 0x01, 0x00, 0x04, 0x02, 0x01, 0x2C}, 255);
    EXPECT_EQ(2u, properties.getAs<uint32_t>("#_info"));
    EXPECT_EQ("1. Info", lumora::utility::getPropertyDescription(properties, "0_info", ""));
    EXPECT_EQ("2. Info", lumora::utility::getPropertyDescription(properties, "1_info", ""));
    EXPECT_EQ("Ticks=00300", properties.getPropertyString("1_info.info:description"));
    EXPECT_EQ((std::vector<uint8_t>{0x04, 0x02, 0x01, 0x2C}),
        properties.getProperty("1_info.frame.data").extract<std::vector<uint8_t>>());
    EXPECT_EQ("AdditionalInfo", properties.getPropertyString("frame.name"));
}

TEST(AdditionalInfoTest, stopsAtABlockThatRunsPastTheRegion)
{
    // The second block claims 5 data bytes but 2 are left, so it is neither counted nor described.
    PropertyCollection properties = describe({0x03, 0x01, 0x00, 0x04, 0x05, 0x00, 0x00}, 255);
    EXPECT_EQ(1u, properties.getAs<uint32_t>("#_info"));
    EXPECT_FALSE(properties.hasProperty("1_info.type"));
}

TEST(AdditionalInfoTest, emptyRegionWritesOnlyTheFrameKeys)
{
    AdditionalInfo info;
    PropertyCollection properties;
    info.toProperties(properties);
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // Comparing the whole key list also shows that no "#_info" count is written for an empty
    // region.
    EXPECT_EQ((std::vector<std::string>{"frame.data", "frame.name", "frame.protocol", "frame.size"}), keys);
}

TEST(GenericAdditionalInfoTest, setInfoWritesLengthAndDataAndBoundsAreChecked)
{
    GenericAdditionalInfo block;
    EXPECT_EQ(2u, block.size());
    block.setByte(0, 0x04);
    // setInfo grows the two-byte block to four and sets the length byte to 2. The type is set
    // separately, and it decides that the text reads Ticks.
    block.setInfo(Buffer(std::vector<uint8_t>{0x01, 0x2C}));
    EXPECT_EQ((std::vector<uint8_t>{0x04, 0x02, 0x01, 0x2C}), block.getVector());
    EXPECT_TRUE(block.isValid());
    PropertyCollection properties;
    block.toProperties(properties);
    EXPECT_EQ("Ticks=00300", properties.getPropertyString("info:description"));

    // The length byte promises 2 data bytes but 1 follows. Cut to a single byte, as further down,
    // the block lacks even its length.
    const uint8_t promising[] = {0x04, 0x02, 0x01};
    GenericAdditionalInfo truncated(promising, 3, true);
    EXPECT_FALSE(truncated.isValid());
    PropertyCollection failing;
    EXPECT_THROW(truncated.describe(failing, 255), OutOfBoundsException);

    GenericAdditionalInfo tiny(promising, 1, true);
    EXPECT_FALSE(tiny.isValid());
    EXPECT_THROW(tiny.describe(failing, 255), OutOfBoundsException);
}
