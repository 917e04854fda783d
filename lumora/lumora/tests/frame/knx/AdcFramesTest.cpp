/*
 * Checks how the two ADC frame classes describe their bytes, refuse short input and write their
 * channel enumeration. The tables feed shared APDU test suites that are instantiated here. The
 * tests after them use one helper for the enumeration, which lives in the collection's attributes
 * and not among its properties.
 */
#include "frame/knx/AdcFrames.h"
#include "frame/FrameException.h"
#include "support/ApduFrameTestSuite.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;
using lumora::utility::PropertyCollection;

namespace {

// The APCI is the low two bits of byte 0 followed by the high two bits of byte 1; the channel is
// the low six bits of byte 1. So 01 83 gives APCI 0110 = 6 and channel 3, and FD C4 gives 0111 = 7
// and channel 4.
const ApduDecodeCase decodeCases[] = {
    {"ADCRead", makeApduFrame<ADCRead>, {0x01, 0x83, 0x02},
        {{"apci", u16(6)}, {"channel_nr", u8(3)}, {"read_count", u8(2)}}},
    // constructed directly, a channel above 7 is described as found
    {"ADCRead", makeApduFrame<ADCRead>, {0x01, 0xBF, 0xFF},
        {{"apci", u16(6)}, {"channel_nr", u8(63)}, {"read_count", u8(255)}}},
    {"ADCResponse", makeApduFrame<ADCResponse>, {0x01, 0xC1, 0x10, 0x12, 0x34},
        {{"apci", u16(7)}, {"channel_nr", u8(1)}, {"read_count", u8(16)}, {"sum", u16(0x1234)}}},
    // a sixth byte shows only in "frame.data" and "frame.size"
    {"ADCResponse", makeApduFrame<ADCResponse>, {0xFD, 0xC4, 0x01, 0xFF, 0xFE, 0x77},
        {{"apci", u16(7)}, {"channel_nr", u8(4)}, {"read_count", u8(1)}, {"sum", u16(0xFFFE)}}},
};
INSTANTIATE_TEST_SUITE_P(Adc, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// The number beside a key matches the length in bytes from which that field can be read. Setting
// APCI 6 changes just four bits: FC 3F becomes FD BF, and the count 05 stays.
const ApduClassCase classCases[] = {
    // initialize keeps the TPCI bits, the channel and the count
    {"ADCRead", makeApduFrame<ADCRead>, 3, {{"apci", 2}, {"channel_nr", 2}, {"read_count", 3}},
        {0xFC, 0x3F, 0x05}, {0xFD, 0xBF, 0x05}},
    {"ADCResponse", makeApduFrame<ADCResponse>, 5, {{"apci", 2}, {"channel_nr", 2}, {"read_count", 3}, {"sum", 5}},
        {0x00, 0x05, 0x00, 0x00, 0x00}, {0x01, 0xC5, 0x00, 0x00, 0x00}},
};
INSTANTIATE_TEST_SUITE_P(Adc, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

const char* const channelTexts[] = {"0", "1 (Bus-Voltage)", "2", "3", "4 (PEI-Type)", "5", "6", "7"};

// Returns void because the ASSERT macros need it; a failed one leaves this helper but not the test
// that called it.
void expectChannelEnumeration(const PropertyCollection& properties)
{
    const PropertyCollection::ValueMap& attributes = properties.getAttributes();
    size_t count = 0;
    for (const auto& attribute : attributes)
        if (attribute.first.rfind("channel_nr.", 0) == 0)
            ++count;
    // One count plus a key and a value for each of the 8 channels: 1 + 8 * 2 = 17.
    EXPECT_EQ(17u, count);
    const Poco::Dynamic::Var entries = properties.getAttribute("channel_nr.enum.count", Poco::Dynamic::Var());
    ASSERT_TRUE(entries.type() == typeid(int));
    EXPECT_EQ(8, entries.extract<int>());
    for (int i = 0; i < 8; ++i)
    {
        const std::string prefix = "channel_nr.enum." + std::to_string(i);
        const Poco::Dynamic::Var key = properties.getAttribute(prefix + ".key", Poco::Dynamic::Var());
        const Poco::Dynamic::Var value = properties.getAttribute(prefix + ".value", Poco::Dynamic::Var());
        ASSERT_TRUE(key.type() == typeid(std::string)) << prefix;
        ASSERT_TRUE(value.type() == typeid(std::string)) << prefix;
        EXPECT_EQ(channelTexts[i], key.extract<std::string>());
        EXPECT_EQ(std::to_string(i), value.extract<std::string>());
    }
    EXPECT_FALSE(properties.hasProperty("channel_nr.enum.count"));
}

} // namespace

TEST(AdcFramesTest, bothClassesWriteTheChannelEnumerationAsAttributes)
{
    const std::vector<uint8_t> read{0x01, 0x83, 0x02};
    const std::vector<uint8_t> response{0x01, 0xC1, 0x10, 0x12, 0x34};
    PropertyCollection readProperties;
    ADCRead(read.data(), read.size(), true).toProperties(readProperties);
    expectChannelEnumeration(readProperties);
    PropertyCollection responseProperties;
    ADCResponse(response.data(), response.size(), true).toProperties(responseProperties);
    expectChannelEnumeration(responseProperties);
}

TEST(AdcFramesTest, enumerationIsWrittenWhenTheChannelIsLost)
{
    const std::vector<uint8_t> bytes{0x01, 0x83, 0x02};
    ADCRead frame(bytes.data(), bytes.size(), false);
    // The constructor refuses fewer than three bytes, so the frame is built whole and then
    // shortened. With two bytes the channel in byte 1 survives, while the count in byte 2 is lost.
    frame.setSize(2);
    PropertyCollection cut;
    frame.toProperties(cut);
    EXPECT_EQ(3, cut.getAs<int>("channel_nr"));
    EXPECT_EQ("---", cut.getPropertyString("read_count"));
    expectChannelEnumeration(cut);

    frame.setSize(1);
    PropertyCollection lost;
    frame.toProperties(lost);
    EXPECT_EQ("---", lost.getPropertyString("channel_nr"));
    expectChannelEnumeration(lost);
}

TEST(AdcFramesTest, refusesEmptyAndTooShortBytes)
{
    const uint8_t bytes[] = {0x01, 0xC1, 0x10, 0x12};
    // A read needs 3 bytes and a response 5, so the largest sizes tried here are one byte short.
    for (size_t size : {0u, 2u})
        EXPECT_THROW(ADCRead(bytes, size, true), lumora::frame::BufferTooSmallException) << size;
    // there is no response without its sum
    for (size_t size : {0u, 3u, 4u})
        EXPECT_THROW(ADCResponse(bytes, size, false), lumora::frame::BufferTooSmallException) << size;
}
