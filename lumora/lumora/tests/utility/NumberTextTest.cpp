/*
 * Feeds texts to the number parsers and checks that each gives the exact value or throws a syntax
 * error naming the text. A table row names the parser by its kind, readAs() makes the call, and
 * the parameterised test compares the value or the message. A separate test covers the forms that
 * return false instead of throwing.
 */
#include "utility/NumberText.h"

#include "support/PrintedName.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

namespace u = lumora::utility;

// A number read from outside text is that number and nothing else: a comma
// is no thousands separator, a sign only a "-" where the number is signed,
// blanks are no part of it, and a value beyond the type's range is no number.
struct NumberCase
{
    // Selects the parser in readAs(). A kind not named there is read as 64-bit hexadecimal, so a
    // misspelt one does not fail by itself.
    const char* kind;
    std::string text;
    bool valid;
    // One type for the results of all parsers, signed and unsigned. The 64-bit limits are held
    // exactly only where long double has at least 64 significant bits.
    long double value; ///< when valid
    const char* error;  ///< when not
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Failure output then names the kind and the text.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.kind << " of \"" << c.text << "\"";
}

long double readAs(const std::string& kind, const std::string& text)
{
    if (kind == "int")
        return u::parseInteger(text);
    if (kind == "int64")
        return static_cast<long double>(u::parseInteger64(text));
    if (kind == "unsigned")
        return u::parseUnsignedInteger(text);
    if (kind == "unsigned64")
        return static_cast<long double>(u::parseUnsignedInteger64(text));
    if (kind == "hex")
        return u::parseHexNumber(text);
    return static_cast<long double>(u::parseHexNumber64(text));
}

class NumberText : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberText, isTheNumberAndNothingElse)
{
    const NumberCase& c = GetParam();
    if (c.valid)
    {
        // An exception here is not caught, so GoogleTest reports a valid text that was refused as
        // a failure.
        EXPECT_EQ(c.value, readAs(c.kind, c.text));
        return;
    }
    try
    {
        const long double value = readAs(c.kind, c.text);
        // Reached only if the parser accepted a text it should have refused; the value read helps
        // to see how.
        ADD_FAILURE() << "read as " << static_cast<double>(value);
    }
    catch (const Poco::SyntaxException& e)
    {
        EXPECT_EQ(std::string(c.error), e.message());
    }
}

// The expected messages for empty text: with nothing to quote, they end without the colon and the
// text that the other messages carry.
const char* const INT = "Not a valid integer";
const char* const UNSIGNED = "Not a valid unsigned integer";
const char* const HEX = "Not a valid hexadecimal integer";

// Limits come in pairs, the last value that fits and the first that does not: 2147483647 is read
// as an int, 2147483648 is refused. Hexadecimal takes one optional "0x" or "0X", so "0x0x1" fails,
// and "0x" alone has no digits. "100000000" is one more than "FFFFFFFF" and no longer fits 32
// bits. Leading zeros do not mean octal: "007" is 7.
INSTANTIATE_TEST_SUITE_P(Texts, NumberText,
    ::testing::Values(NumberCase{"int", "10", true, 10, ""}, NumberCase{"int", "007", true, 7, ""},
        NumberCase{"int", "-7", true, -7, ""}, NumberCase{"int", "-2147483648", true, -2147483648.0L, ""},
        NumberCase{"int", "2147483647", true, 2147483647, ""},
        NumberCase{"int", "1,0", false, 0, "Not a valid integer: 1,0"},
        NumberCase{"int", "+1", false, 0, "Not a valid integer: +1"},
        NumberCase{"int", " 1", false, 0, "Not a valid integer:  1"},
        NumberCase{"int", "1 ", false, 0, "Not a valid integer: 1 "}, NumberCase{"int", "", false, 0, INT},
        NumberCase{"int", "-", false, 0, "Not a valid integer: -"},
        NumberCase{"int", "--1", false, 0, "Not a valid integer: --1"},
        NumberCase{"int", "2147483648", false, 0, "Not a valid integer: 2147483648"},
        NumberCase{"int", "-2147483649", false, 0, "Not a valid integer: -2147483649"},
        NumberCase{"int", "0x1F", false, 0, "Not a valid integer: 0x1F"},
        NumberCase{"int64", "-9223372036854775808", true, -9223372036854775808.0L, ""},
        NumberCase{"int64", "9223372036854775808", false, 0, "Not a valid integer: 9223372036854775808"},
        NumberCase{"unsigned", "4294967295", true, 4294967295.0L, ""},
        NumberCase{"unsigned", "4294967296", false, 0, "Not a valid unsigned integer: 4294967296"},
        NumberCase{"unsigned", "-1", false, 0, "Not a valid unsigned integer: -1"},
        NumberCase{"unsigned", "+1", false, 0, "Not a valid unsigned integer: +1"},
        NumberCase{"unsigned", "1,000", false, 0, "Not a valid unsigned integer: 1,000"},
        NumberCase{"unsigned", "", false, 0, UNSIGNED},
        NumberCase{"unsigned64", "18446744073709551615", true, 18446744073709551615.0L, ""},
        NumberCase{"unsigned64", "18446744073709551616", false, 0, "Not a valid unsigned integer: 18446744073709551616"},
        NumberCase{"hex", "0x1F", true, 0x1F, ""}, NumberCase{"hex", "0X1f", true, 0x1F, ""},
        NumberCase{"hex", "1F", true, 0x1F, ""}, NumberCase{"hex", "FFFFFFFF", true, 4294967295.0L, ""},
        NumberCase{"hex", "0x", false, 0, "Not a valid hexadecimal integer: 0x"},
        NumberCase{"hex", "0x+1F", false, 0, "Not a valid hexadecimal integer: 0x+1F"},
        NumberCase{"hex", "1,F", false, 0, "Not a valid hexadecimal integer: 1,F"},
        NumberCase{"hex", " 1F", false, 0, "Not a valid hexadecimal integer:  1F"},
        NumberCase{"hex", "0x0x1", false, 0, "Not a valid hexadecimal integer: 0x0x1"},
        NumberCase{"hex", "100000000", false, 0, "Not a valid hexadecimal integer: 100000000"},
        NumberCase{"hex", "", false, 0, HEX},
        NumberCase{"hex64", "0x123456789ABCDEF0", true, static_cast<long double>(0x123456789ABCDEF0ull), ""},
        NumberCase{"hex64", "0x10000000000000000", false, 0, "Not a valid hexadecimal integer: 0x10000000000000000"}),
    lumora::test::PrintedName());

TEST(NumberTextTest, tryFormsAnswerFalseAndKeepTheValue)
{
    // Starts with a value no text below stands for, so an overwritten result would show: after
    // "1,0" it must still be 5, not 1 or 10.
    int number = 5;
    EXPECT_FALSE(u::tryParseInteger("1,0", number));
    EXPECT_EQ(5, number);
    EXPECT_TRUE(u::tryParseInteger("-12", number));
    EXPECT_EQ(-12, number);
    unsigned int positive = 5;
    EXPECT_FALSE(u::tryParseUnsignedInteger("+3", positive));
    EXPECT_TRUE(u::tryParseUnsignedInteger("3", positive));
    EXPECT_EQ(3u, positive);
    EXPECT_FALSE(u::tryParseHexNumber("0x", positive));
    // The result goes into the same unsigned variable, and the digits may mix upper and lower
    // case: "0xFf" is 255.
    EXPECT_TRUE(u::tryParseHexNumber("0xFf", positive));
    EXPECT_EQ(0xFFu, positive);
}

} // namespace
