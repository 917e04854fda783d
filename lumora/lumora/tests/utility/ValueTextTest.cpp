/*
 * Checks the conversions between values and their display texts: hex and number lists, values
 * formatted by their held type, and KNX individual and group addresses in both directions. Most
 * checks run over tables of cases, where an address of -1 marks a text that must be refused with
 * the given message. KnxAddressFormatter takes a flag that selects group (true) or individual
 * (false) addresses, and the free functions cover the same ground for a fixed kind.
 */
#include "utility/KnxAddressFormatter.h"
#include "utility/ValueText.h"

#include "support/PrintedName.h"

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

namespace u = lumora::utility;

TEST(ValueTextTest, hexTexts)
{
    const unsigned char bytes[] = {0x01, 0xA2, 0xFF};
    EXPECT_EQ("01 A2 FF", u::bytesToHexString(bytes, 3));
    EXPECT_EQ("", u::bytesToHexString(bytes, 0));
    EXPECT_EQ("", u::toHexString({}));
    const unsigned short words[] = {0x1, 0xABCD};
    EXPECT_EQ("0001 ABCD", u::wordsToHexString(words, 2));
    const int ints[] = {-1, 20};
    EXPECT_EQ("-1 20", u::intsToString(ints, 2));
}

TEST(ValueTextTest, hexStringToBytes)
{
    // Tokens are separated by one blank; the 0x prefix is optional and a single digit is enough
    // for a byte.
    EXPECT_EQ((std::vector<unsigned char>{0x1F, 0x02}), u::hexStringToBytes("0x1F 2"));
    // A token above one byte is not refused but cut to its low eight bits: 0x1FF becomes 0xFF.
    EXPECT_EQ((std::vector<unsigned char>{0xFF}), u::hexStringToBytes("1FF"));
    EXPECT_TRUE(u::hexStringToBytes("").empty());
    // Two blanks in a row, like a leading blank below, leave an empty token, which is a syntax
    // error, whereas a wholly empty text just gives no bytes.
    EXPECT_THROW(u::hexStringToBytes("01  02"), Poco::SyntaxException);
    EXPECT_THROW(u::hexStringToBytes("zz"), Poco::SyntaxException);
    EXPECT_THROW(u::hexStringToBytes(" 01"), Poco::SyntaxException);
}

struct FormatCase
{
    Poco::Dynamic::Var value;
    bool hex;
    bool dec;
    std::string text;
};

TEST(ValueTextTest, formatValueByType)
{
    // The hex part is padded to the width of the held type: two digits for unsigned char, four for
    // unsigned short, eight for unsigned int. With both flags set, bool, signed int and text still
    // show no hex part. In a list of byte lists, a comma separates the inner lists.
    const std::vector<FormatCase> cases = {
        {static_cast<unsigned short>(4660), true, true, "4660 = 0x1234"},
        {static_cast<unsigned short>(4660), true, false, "0x1234"},
        {static_cast<unsigned short>(4660), false, true, "4660"},
        {static_cast<unsigned short>(4660), false, false, ""},
        {static_cast<unsigned char>(10), true, true, "10 = 0x0A"},
        {0xABu, true, true, "171 = 0x000000AB"},
        {Poco::Dynamic::Var(), true, true, "is empty"},
        {true, true, true, "true"},
        {-5, true, true, "-5"},
        {std::string("txt"), true, true, "txt"},
        {std::vector<unsigned char>{1, 2}, true, true, "01 02"},
        {std::vector<unsigned short>{}, true, true, ""},
        {std::vector<unsigned short>{0x10}, true, true, "0010"},
        {std::vector<int>{1, -2}, true, true, "1 -2"},
        {std::vector<std::vector<unsigned char>>{{1}, {2, 3}}, true, true, "01, 02 03"},
        {Poco::Timestamp(0), true, true, "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, u::formatValue(c.value, c.hex, c.dec)) << c.text;
}

TEST(ValueTextTest, formatAddresses)
{
    EXPECT_EQ("1.1.1", u::formatIndividualAddress(0x1101));
    // The last argument pads the parts of an individual address to widths 2, 2 and 3 so that
    // columns line up; the three-part group text below stays unpadded.
    EXPECT_EQ(" 1. 1.  1", u::KnxAddressFormatter(false).format(0x1101, 2, true));
    EXPECT_EQ("1/2/5", u::formatGroupAddress(0x0A05));
    // The second argument is the number of separators, 0 meaning four plain hex digits. 0x0A05 has
    // main group 1 in its top five bits; the other eleven bits are 0x205, or 517, which splits
    // into middle group 2 and low byte 5.
    EXPECT_EQ("1/517", u::KnxAddressFormatter(true).format(0x0A05, 1, false));
    EXPECT_EQ("1/2/5", u::KnxAddressFormatter(true).format(0x0A05, 2, true));
    EXPECT_EQ("0A05", u::KnxAddressFormatter(true).format(0x0A05, 0, false));
    EXPECT_EQ("1101", u::KnxAddressFormatter(false).format(0x1101, 0, false));
}

TEST(ValueTextTest, unsupportedFormatsThrow)
{
    try
    {
        u::KnxAddressFormatter(false).format(1, 1, false);
        // FAIL returns from the whole test, so without an exception here the group half below does
        // not run.
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Unsupported format", e.message());
        EXPECT_EQ(0, e.code());
    }
    try
    {
        u::KnxAddressFormatter(true).format(1, 3, false);
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Unsupported display format", e.message());
    }
}

struct ParseCase
{
    bool group;
    std::string text;
    // An int, so that -1 lies outside the 16-bit address range.
    int address; ///< -1: the error text below
    std::string error;
};

TEST(ValueTextTest, parseAddresses)
{
    // Individual parts have 4, 4 and 8 bits, group parts 5, 3 and 8 or 5 and 11, so 15.15.255 and
    // 31/2047 both reach 0xFFFF and one more in a part is refused. A text without separators is
    // read as hex, which makes "10000" 0x10000, just too large. Two parts are valid for a group
    // address only.
    const std::vector<ParseCase> cases = {
        {false, "15.15.255", 0xFFFF, ""},
        {false, "1.1.1", 0x1101, ""},
        {false, " 1 . 2 . 3 ", 0x1203, ""},
        {false, "1101", 0x1101, ""},
        {false, "0x1101", 0x1101, ""},
        {false, "16.0.1", -1, "Invalid Address Bytes"},
        {false, "1.1.256", -1, "Invalid Address Bytes"},
        {false, "1.1", -1, "Format not recognised"},
        {false, "1.1.1.1", -1, "Format not recognised"},
        {false, "10000", -1, "Invalid Address Bytes"},
        {true, "31/2047", 0xFFFF, ""},
        {true, "1/2/5", 0x0A05, ""},
        {true, "32/0/0", -1, "Invalid Address Bytes"},
        {true, "1/8/0", -1, "Invalid Address Bytes"},
        {true, "0/2048", -1, "Invalid Address Bytes"},
        {true, "1/2/3/4", -1, "Format not recognised"},
    };
    for (const auto& c : cases)
    {
        const u::KnxAddressFormatter formatter(c.group);
        if (c.address >= 0)
        {
            EXPECT_EQ(c.address, formatter.parse(c.text)) << c.text;
            continue;
        }
        try
        {
            formatter.parse(c.text);
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << c.text;
        }
        catch (const Poco::Exception& e)
        {
            EXPECT_EQ(c.error, e.message()) << c.text;
        }
    }
    EXPECT_EQ(0x1101, u::parseIndividualAddress("1101"));
    EXPECT_THROW(u::parseGroupAddress("1//2"), Poco::SyntaxException);
    EXPECT_THROW(u::parseIndividualAddress("1.-1.2"), Poco::SyntaxException);
    EXPECT_THROW(u::parseIndividualAddress("a.b.c"), Poco::SyntaxException);
}

// A part of an address is digits only: a comma, a sign or a blank inside a
// part must not join digits into another address ("1,1.1.5" is not 11.1.5).
struct StrictAddressCase
{
    bool group;
    std::string text;
    int address; ///< -1: refused with the syntax error below
    std::string error;
};

// Gives each case a readable text in the test output; it must stay in the namespace of its type
// for GoogleTest to find it.
void PrintTo(const StrictAddressCase& c, std::ostream* os)
{
    *os << (c.group ? "group " : "individual ") << c.text << (c.address < 0 ? " is refused" : " reads");
}

class StrictAddressText : public ::testing::TestWithParam<StrictAddressCase>
{
};

TEST_P(StrictAddressText, partsAreDigitsOnly)
{
    const StrictAddressCase& c = GetParam();
    const u::KnxAddressFormatter formatter(c.group);
    if (c.address >= 0)
    {
        EXPECT_EQ(c.address, formatter.parse(c.text));
        return;
    }
    // Only SyntaxException is caught, so a refusal of any other type escapes and fails the test.
    try
    {
        const unsigned short address = formatter.parse(c.text);
        ADD_FAILURE() << "read as " << address;
    }
    catch (const Poco::SyntaxException& e)
    {
        EXPECT_EQ(c.error, e.message());
    }
}

// Blanks around a part are dropped, so " 1 . 1 . 240 " reads as 0x11F0, but a blank inside a part
// is refused. 4294967297 is 2^32 + 1 and would pass as 1 if it wrapped in 32 bits. The error text
// depends on the separators: with them a part is named as a bad unsigned integer, without them the
// whole text as bad hex, the empty text included.
INSTANTIATE_TEST_SUITE_P(Texts, StrictAddressText,
    ::testing::Values(StrictAddressCase{false, "1,1.1.5", -1, "Not a valid unsigned integer: 1,1"},
        StrictAddressCase{false, "1.1,0.5", -1, "Not a valid unsigned integer: 1,0"},
        StrictAddressCase{false, "+1.1.1", -1, "Not a valid unsigned integer: +1"},
        StrictAddressCase{false, "1.1 0.1", -1, "Not a valid unsigned integer: 1 0"},
        StrictAddressCase{false, "1.1.4294967297", -1, "Not a valid unsigned integer: 4294967297"},
        StrictAddressCase{false, "1..1", -1, "Not a valid unsigned integer"},
        StrictAddressCase{false, "", -1, "Not a valid hexadecimal integer"},
        StrictAddressCase{false, "1,101", -1, "Not a valid hexadecimal integer: 1,101"},
        StrictAddressCase{false, " 1 . 1 . 240 ", 0x11F0, ""},
        StrictAddressCase{true, "1,0/1/1", -1, "Not a valid unsigned integer: 1,0"},
        StrictAddressCase{true, "1/1,000", -1, "Not a valid unsigned integer: 1,000"},
        StrictAddressCase{true, "0x0A05", 0x0A05, ""}, StrictAddressCase{true, "1/1/1", 0x0901, ""}),
    lumora::test::PrintedName());

TEST(ValueTextTest, addressPartsAndMakers)
{
    EXPECT_EQ(1u, u::individualAddressArea(0x1203));
    EXPECT_EQ(2u, u::individualAddressLine(0x1203));
    EXPECT_EQ(3u, u::addressLowByte(0x1203));
    // The main group is 0x0A05 >> 11, which is 1; the middle group is the three bits below it, 2.
    EXPECT_EQ(1u, u::groupAddressMain(0x0A05));
    EXPECT_EQ(2u, u::groupAddressMiddle(0x0A05));
    EXPECT_EQ(0x1203, u::makeIndividualAddress(1, 2, 3));
    EXPECT_EQ(0x0A05, u::makeGroupAddress(1, 2, 5));
    // Bits beyond the field widths are cut off.
    EXPECT_EQ(0xF1FF, u::makeIndividualAddress(0x1F, 0x11, 0x1FF));
}
