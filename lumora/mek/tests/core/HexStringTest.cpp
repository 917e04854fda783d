/*
 * Checks the conversion between hex text and bytes in both directions. One table pairs texts with
 * the bytes they must give, another lists texts that must all fail with the same message, and
 * plain tests cover formatting, the round trip and the QString variants.
 */
#include "core/HexString.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

using Bytes = std::vector<unsigned char>;

struct ParseCase
{
    // Becomes part of the test's name, so it must be unique in its table and hold no blanks or
    // punctuation.
    const char* name;
    std::string text;
    // A set of characters that each split the text; when empty, the digits are read in pairs.
    std::string separator;
    Bytes expected;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class HexStringParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(HexStringParse, givesTheBytes)
{
    EXPECT_EQ(fromHexString(GetParam().text, GetParam().separator), GetParam().expected);
}

// Empty pieces, as between two blanks, are skipped. A long piece keeps its low byte: 1FF gives FF.
INSTANTIATE_TEST_SUITE_P(Texts, HexStringParse,
    ::testing::Values(ParseCase{"blankSeparatedWithDoubleBlank", "01 a2  ff", " ", {0x01, 0xA2, 0xFF}},
        ParseCase{"commaWithPrefixes", "0x10,0X2", ",", {0x10, 0x02}},
        ParseCase{"lowByteOfLongPiece", "1FF", " ", {0xFF}},
        ParseCase{"eachSeparatorCharacterSplits", "01:02-03", ":-", {1, 2, 3}},
        ParseCase{"pairsWithoutSeparator", "0a", "", {0x0A}},
        ParseCase{"emptyWithoutSeparator", "", "", {}},
        ParseCase{"trailingSeparator", "01 A2 ", " ", {0x01, 0xA2}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct BadCase
{
    const char* name;
    std::string text;
    std::string separator;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class HexStringReject : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(HexStringReject, throwsTheConversionError)
{
    // Caught by hand because the message is checked as well as the type.
    try
    {
        fromHexString(GetParam().text, GetParam().separator);
        FAIL() << "no exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(e.message(), "Could not convert hex string to vector");
    }
}

// 100000000 is 2^32, one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Texts, HexStringReject,
    ::testing::Values(BadCase{"singleDigitWithoutSeparator", "a", ""}, BadCase{"notHex", "01 zz", " "},
        BadCase{"beyond32Bits", "100000000", " "}, BadCase{"bareSignWithoutSeparator", "0x", ""},
        BadCase{"prefixOnlyPiece", "0x ", " "}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(HexStringTest, formatsTwoUpperDigitsEachFollowedBySeparator)
{
    // The separator also follows the last byte; the trailingSeparator case above reads such text
    // back.
    EXPECT_EQ(toHexString(Bytes{0x01, 0xA2}, std::string(" ")), "01 A2 ");
    EXPECT_EQ(toHexString(Bytes{0x01, 0xA2}, std::string()), "01A2");
    EXPECT_EQ(toHexString(Bytes{}, std::string(" ")), "");
    EXPECT_EQ(toHexString(Bytes{0x0F}, QString(", ")), QString("0F, "));
}

TEST(HexStringTest, roundTripUpperCasesTheDigits)
{
    // The lone digit "b" comes back padded as "0B".
    EXPECT_EQ(toHexString(fromHexString(std::string("0a b c0"), " "), std::string(" ")), "0A 0B C0 ");
    EXPECT_EQ(fromHexString(QString("ff"), QString()), (Bytes{0xFF}));
}

} // namespace
} // namespace mek
