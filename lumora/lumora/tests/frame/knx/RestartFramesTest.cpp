/*
 * Restart frames keep their service code, response flag and restart type in the first two bytes,
 * and the tables check how these are split and set for the three classes. The remaining tests
 * cover what the tables do not: RestartType1 attaches a list of erase codes as attributes of the
 * collection, and isResponse reads a single flag. The attributes are checked by one helper that
 * two tests share, once with the erase code present and once with it lost.
 */
#include "frame/knx/RestartFrames.h"
#include "support/ApduFrameTestSuite.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;
using lumora::utility::PropertyCollection;

namespace {

// "apci" is the ten-bit value shifted right by six, so 0x0380 gives 14. In byte 1, bit 5 is
// "response" and bit 0 is "restart_type": 0xA1 is 1010 0001 and gives 1 for both. "process_time"
// takes two bytes, high byte first: 0x01, 0x2C is 300.
const ApduDecodeCase decodeCases[] = {
    {"RestartType0", makeApduFrame<RestartType0>, {0x03, 0x80},
        {{"apci", u16(14)}, {"response", u8(0)}, {"restart_type", u8(0)}}},
    // byte 2 of a three-byte restart is not described
    {"RestartType0", makeApduFrame<RestartType0>, {0x03, 0xA1, 0x07},
        {{"apci", u16(14)}, {"response", u8(1)}, {"restart_type", u8(1)}}},
    {"RestartType1", makeApduFrame<RestartType1>, {0x03, 0x81, 0x02, 0x05},
        {{"apci", u16(14)}, {"response", u8(0)}, {"restart_type", u8(1)}, {"erase_code", u8(2)},
            {"channel_number", u8(5)}}},
    {"RestartType1", makeApduFrame<RestartType1>, {0x03, 0x81, 0x00, 0x00},
        {{"apci", u16(14)}, {"response", u8(0)}, {"restart_type", u8(1)}, {"erase_code", u8(0)},
            {"channel_number", u8(0)}}},
    // byte 4 of a request is ignored
    {"RestartType1", makeApduFrame<RestartType1>, {0x03, 0x81, 0x09, 0x00, 0x44},
        {{"apci", u16(14)}, {"response", u8(0)}, {"restart_type", u8(1)}, {"erase_code", u8(9)},
            {"channel_number", u8(0)}}},
    // built directly over a response, the request class describes the flag as found
    {"RestartType1", makeApduFrame<RestartType1>, {0x03, 0xA1, 0x00, 0x00},
        {{"apci", u16(14)}, {"response", u8(1)}, {"restart_type", u8(1)}, {"erase_code", u8(0)},
            {"channel_number", u8(0)}}},
    {"RestartType1Response", makeApduFrame<RestartType1Response>, {0x03, 0xA1, 0x00, 0x01, 0x2C},
        {{"apci", u16(14)}, {"response", u8(1)}, {"restart_type", u8(1)}, {"error_code", u8(0)},
            {"process_time", u16(300)}}},
};
INSTANTIATE_TEST_SUITE_P(Restart, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// All three fields lie within bytes 0-1, so they appear or get lost together.
const std::vector<ApduFieldExtent> headerFields{{"apci", 2}, {"response", 2}, {"restart_type", 2}};

// From the same 0x00, 0x1E, initialize gives 0x9E for type 0, 0x9F with the type bit set, and 0xBF
// with type bit and response flag set. Bytes from the third on are not touched.
const ApduClassCase classCases[] = {
    // byte 1 bits 4-1 survive
    {"RestartType0", makeApduFrame<RestartType0>, 2, headerFields, {0x00, 0x1E, 0x77}, {0x03, 0x9E, 0x77}},
    {"RestartType1", makeApduFrame<RestartType1>, 4,
        {{"apci", 2}, {"response", 2}, {"restart_type", 2}, {"erase_code", 3}, {"channel_number", 4}},
        {0x00, 0x1E, 0x02, 0x05}, {0x03, 0x9F, 0x02, 0x05}},
    {"RestartType1Response", makeApduFrame<RestartType1Response>, 5,
        {{"apci", 2}, {"response", 2}, {"restart_type", 2}, {"error_code", 3}, {"process_time", 5}},
        {0x00, 0x1E, 0x00, 0x01, 0x2C}, {0x03, 0xBF, 0x00, 0x01, 0x2C}},
};
INSTANTIATE_TEST_SUITE_P(Restart, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

// Order matters: the text at index i belongs to erase code i + 1.
const char* const eraseCodeTexts[] = {"(1) Confirmed Restart", "(2) Factory Reset", "(3) Reset Individual Address",
    "(4) Reset Application Programm", "(5) Reset Parameter", "(6) Reset Links", "(7) Factory Reset without IA"};

// Expects the full list and nothing else among the attributes, so the collection passed in must be
// fresh or hold no other attributes.
void expectEraseCodeEnumeration(const PropertyCollection& properties)
{
    const Poco::Dynamic::Var count = properties.getAttribute("erase_code.enum.count", Poco::Dynamic::Var());
    // The count is compared as a number, while the keys and values below are compared as text.
    expectSameValue(count, Poco::Dynamic::Var(7), "erase_code.enum.count");
    for (int i = 0; i < 7; ++i)
    {
        // Entries are numbered from 0 although the codes start at 1: entry 0 has the key "(1)
        // Confirmed Restart" and the value "1".
        const std::string prefix = "erase_code.enum." + std::to_string(i);
        expectSameValue(properties.getAttribute(prefix + ".key", Poco::Dynamic::Var()), text(eraseCodeTexts[i]),
            prefix + ".key");
        expectSameValue(properties.getAttribute(prefix + ".value", Poco::Dynamic::Var()),
            text(std::to_string(i + 1).c_str()), prefix + ".value");
    }
    // One count plus seven pairs of key and value make 15; a surplus attribute fails here even if
    // every expected one is right.
    EXPECT_EQ(15u, properties.getAttributes().size());
}

} // namespace

// The list does not depend on the code in the frame: 0 lies below the listed codes, 2 among them
// and 9 above them.
TEST(RestartFramesTest, eraseCodeCarriesItsEnumerationAsAttributes)
{
    for (uint8_t code : {0, 2, 9})
    {
        const std::vector<uint8_t> bytes{0x03, 0x81, code, 0x00};
        RestartType1 frame(bytes.data(), bytes.size(), true);
        // A new collection for each code, so attributes from an earlier pass can't satisfy the
        // checks.
        PropertyCollection properties;
        frame.toProperties(properties);
        expectEraseCodeEnumeration(properties);
        // The list has to stay out of the ordinary properties, where it would show up as if it
        // were a frame field.
        EXPECT_FALSE(properties.hasProperty("erase_code.enum.count"));
    }
}

TEST(RestartFramesTest, enumerationIsWrittenAlsoWhenTheEraseCodeIsLost)
{
    const std::vector<uint8_t> bytes{0x03, 0x81, 0x02, 0x05};
    RestartType1 frame(bytes.data(), bytes.size(), false);
    // Two bytes leave the header alone; "erase_code" needs 3 and "channel_number" 4.
    frame.setSize(2);
    PropertyCollection properties;
    frame.toProperties(properties);
    EXPECT_EQ("---", properties.getPropertyString("erase_code"));
    EXPECT_EQ("---", properties.getPropertyString("channel_number"));
    expectEraseCodeEnumeration(properties);
}

// Both frames write into the same collection, so one check at the end covers both classes.
TEST(RestartFramesTest, onlyTheRequestTypeCarriesAnEnumeration)
{
    const std::vector<uint8_t> bytes{0x03, 0xA1, 0x00, 0x01, 0x2C};
    PropertyCollection properties;
    RestartType0(bytes.data(), bytes.size(), true).toProperties(properties);
    RestartType1Response(bytes.data(), bytes.size(), true).toProperties(properties);
    EXPECT_TRUE(properties.getAttributes().empty());
}

// The flag is bit 5 of byte 1: set in 0xA1, clear in 0x81.
TEST(RestartFramesTest, isResponseReadsTheResponseFlag)
{
    const std::vector<uint8_t> response{0x03, 0xA1, 0x00, 0x00};
    const std::vector<uint8_t> request{0x03, 0x81, 0x00, 0x00};
    // 0x9E is 1001 1110: bits 4-1 are set and bit 5 is clear, so a test of the wrong bit among
    // these would report a response.
    const std::vector<uint8_t> typeBitOnly{0x03, 0x9E, 0x00, 0x00};
    EXPECT_TRUE(RestartType1(response.data(), response.size(), true).isResponse());
    EXPECT_FALSE(RestartType1(request.data(), request.size(), true).isResponse());
    EXPECT_FALSE(RestartType1(typeBitOnly.data(), typeBitOnly.size(), true).isResponse());
    RestartType1 shortened(response.data(), response.size(), false);
    // With one byte left the flag lies outside the frame. isResponse has no placeholder to return,
    // so it throws, unlike toProperties, which writes "---".
    shortened.setSize(1);
    EXPECT_THROW(shortened.isResponse(), lumora::frame::OutOfBoundsException);
}
