/*
 * Pins down how the IPv4 validator rates and repairs text, and how the edit reacts while an
 * address is typed. A table of texts runs through validate, fixup gets unfinished or oddly written
 * addresses, and the edit is driven by key presses, with its text and style sheet checked between
 * them.
 */
#include "widgets/IPv4Edit.h"

#include "support/ModalDriver.h"

#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

struct ValidateCase
{
    const char* name;
    const char* text;
    QValidator::State state;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ValidateCase& c, std::ostream* os) { *os << c.name; }

class IPv4ValidatorCases : public ::testing::TestWithParam<ValidateCase>
{
};

TEST_P(IPv4ValidatorCases, givesTheState)
{
    IPv4Validator validator;
    QString text = GetParam().text;
    int pos = 0;
    EXPECT_EQ(validator.validate(text, pos), GetParam().state);
    // validate takes the text by reference and could rewrite it; rating a text must leave it as
    // typed.
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, IPv4ValidatorCases,
    ::testing::Values(ValidateCase{"complete", "192.168.1.10", QValidator::Acceptable},
        ValidateCase{"initial", "0.0.0.0", QValidator::Acceptable},
        ValidateCase{"threeParts", "192.168.1", QValidator::Intermediate},
        ValidateCase{"fiveParts", "192.168.1.10.5", QValidator::Invalid},
        ValidateCase{"above255", "1.2.3.256", QValidator::Invalid},
        ValidateCase{"leadingZero", "192.168.01.10", QValidator::Intermediate},
        ValidateCase{"emptyPart", "1..2.3", QValidator::Intermediate},
        ValidateCase{"letters", "1.a.2.3", QValidator::Invalid},
        ValidateCase{"negative", "-1.2.3.4", QValidator::Invalid},
        ValidateCase{"empty", "", QValidator::Intermediate}),
    [](const ::testing::TestParamInfo<ValidateCase>& info) { return std::string(info.param.name); });

TEST(IPv4EditTest, fixupPadsAndDropsLeadingZeros)
{
    IPv4Validator validator;
    QString a = "10.1";
    validator.fixup(a);
    EXPECT_EQ(a, "10.1.0.0");
    QString b = "010.001.2.3";
    validator.fixup(b);
    EXPECT_EQ(b, "10.1.2.3");
}

TEST(IPv4EditTest, colourFollowsAcceptability)
{
    IPv4Edit edit;
    EXPECT_EQ(edit.text(), "0.0.0.0");
    EXPECT_TRUE(edit.styleSheet().isEmpty());
    edit.show();
    edit.selectAll();
    QTest::keyClicks(&edit, "192.168.1");
    EXPECT_EQ(edit.styleSheet(), "QLineEdit { color: red;}");
    QTest::keyClicks(&edit, ".10");
    EXPECT_EQ(edit.text(), "192.168.1.10");
    EXPECT_EQ(edit.styleSheet(), "QLineEdit { color: black;}");
    // The x would make the text invalid, so the key is refused and the complete address stays.
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "192.168.1.10");
    test::saveScreenshot(&edit, "IPv4Edit");
}

} // namespace
} // namespace mek
