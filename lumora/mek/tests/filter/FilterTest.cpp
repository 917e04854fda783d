/*
 * Checks the way from expression text to a filter and on to a match against a property collection.
 * A table of cases runs parseFilterExpression() and either compares the error text or matches the
 * filter against one of four fixtures. The remaining cases look at the objects behind the result:
 * the filter class chosen by the parser, the flat children of a chain, the first active hit in a
 * set, and clones that must not share filters with their source. Settings are edited through
 * pointers, so changes to a shared filter would be seen by each set that holds it.
 */
#include "filter/Filter.h"
#include "filter/FilterExpression.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mek {
namespace {

using lumora::utility::PropertyCollection;
using Var = Poco::Dynamic::Var;

// The telegram descriptions the expressions are matched against.
PropertyCollection errorComment()
{
    PropertyCollection p;
    p.setProperty("frame.protocol", std::string("tag"));
    p.setProperty("frame.name", std::string("Comment"));
    p.setProperty("level", 0);
    return p;
}

// Has no level property, and the missingKey cases rely on that: "!=", not_in and not_like are
// expected to fail on an absent key, not to hold.
PropertyCollection llAck()
{
    PropertyCollection p;
    p.setProperty("frame.protocol", std::string("knx"));
    p.setProperty("frame_format", std::string("l_ack"));
    p.setProperty("l_ack_type", static_cast<uint8_t>(0xCC));
    p.setProperty("message_code", static_cast<uint8_t>(0x2B));
    p.setProperty("control_field_2.hop_count", static_cast<uint8_t>(6));
    // The case likeBytesAsStored looks for a text form that ends in CC, so 0xCC has to stay the
    // last byte.
    p.setProperty("frame.data", std::vector<unsigned char>{0x2B, 0x00, 0xCC});
    return p;
}

PropertyCollection broken()
{
    // Values at the edge of number conversion. 3000000000 is above the int32 maximum of
    // 2147483647, and "---", "1,0" and "+5" are texts expected not to count as numbers, while "-7"
    // is one.
    PropertyCollection p;
    p.setProperty("level", std::string("---"));
    p.setProperty("big", static_cast<uint32_t>(3000000000u));
    // "Z" is byte 0x5A and "a" is 0x61, so "text < a" holds by byte value. An order that ignored
    // case would put Z after a.
    p.setProperty("text", std::string("Z"));
    p.setProperty("count", std::string("1,0"));
    p.setProperty("signed", std::string("+5"));
    p.setProperty("stored", std::string("-7"));
    return p;
}

enum class Fixture { Comment, LlAck, Broken, Empty };

PropertyCollection fixture(Fixture f)
{
    switch (f)
    {
    case Fixture::Comment: return errorComment();
    case Fixture::LlAck: return llAck();
    case Fixture::Broken: return broken();
    // Covers Empty, the fixture named by the cases whose parse fails before there is a filter to
    // match.
    default: return PropertyCollection();
    }
}

struct ExpressionCase
{
    std::string name;
    std::string expression;
    Fixture telegram;
    // Not read when error is set, because the test returns after comparing the message.
    bool matches;
    std::string error;  // non-empty: the parse fails with this text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExpressionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ExpressionCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.expression << "]";
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation. Signs differ by place: a plus is accepted in the expression ("level == +0", "[+0]")
// but not in a property's text, where "+5" does not equal 5.
const ExpressionCase EXPRESSION_CASES[] = {
    {"intEqual", "level == 0", Fixture::Comment, true, ""},
    {"intEqualLeadingZeros", "level == 00", Fixture::Comment, true, ""},
    {"intEqualPlusSign", "level == +0", Fixture::Comment, true, ""},
    {"hexValueIsText", "level == 0x0", Fixture::Comment, false, ""},
    {"textEqual", "frame.protocol == tag", Fixture::Comment, true, ""},
    {"missingKeyNotEqual", "level != 0", Fixture::LlAck, false, ""},
    {"missingKeyNotIn", "level not_in [0]", Fixture::LlAck, false, ""},
    {"missingKeyNotLike", "level not_like x", Fixture::LlAck, false, ""},
    {"dashesNeverInt", "level != 0", Fixture::Broken, false, ""},
    {"unsignedTooBig", "big > 0", Fixture::Broken, false, ""},
    {"textOrderBytes", "text < a", Fixture::Broken, true, ""},
    {"likeSuffix", "frame_format like %ack", Fixture::LlAck, true, ""},
    {"likePrefix", "frame_format like l_%", Fixture::LlAck, true, ""},
    {"likeCaseSensitive", "frame_format like L_ACK", Fixture::LlAck, false, ""},
    {"likeAll", "frame_format like %", Fixture::LlAck, true, ""},
    {"likeBytesAsStored", "frame.data like %CC", Fixture::LlAck, true, ""},
    {"intLessIsNumeric", "message_code < 46", Fixture::LlAck, true, ""},
    {"inList", "control_field_2.hop_count in [5, 6, 7]", Fixture::LlAck, true, ""},
    {"inListCompact", "control_field_2.hop_count in[5 ,6 ,7]", Fixture::LlAck, true, ""},
    {"inEmptyList", "control_field_2.hop_count in []", Fixture::LlAck, false, ""},
    {"notInEmptyList", "control_field_2.hop_count not_in []", Fixture::LlAck, true, ""},
    {"andBothHold", "frame_format like l_ack and message_code == 43", Fixture::LlAck, true, ""},
    {"andOneFails", "frame_format like l_ack and message_code == 46", Fixture::LlAck, false, ""},
    {"orOneHolds", "level == 1 or frame.protocol == tag", Fixture::Comment, true, ""},
    {"bracketAsValue", "level == [", Fixture::Comment, false, ""},
    {"emptyText", "", Fixture::Empty, false, "Invalid filter expression: "},
    {"blanksOnly", "   ", Fixture::Empty, false, "Invalid filter expression:    "},
    {"keyOnly", "level", Fixture::Empty, false, "Invalid filter expression: level"},
    {"noValue", "level ==", Fixture::Empty, false, "Invalid filter expression: level =="},
    {"trailingConjunction", "level == 0 and", Fixture::Empty, false, "Invalid filter expression: level == 0 and"},
    {"oneToken", "level==0", Fixture::Empty, false, "Invalid filter expression: level==0"},
    {"unknownOperator", "level = 0", Fixture::Empty, false, "Expression operator was not recognized ="},
    {"mixedConjunctions", "a == 1 or b == 2 and c == 3", Fixture::Empty, false, "Expected token \"or\" but got and"},
    {"capitalAnd", "a == 1 AND b == 2", Fixture::Empty, false, "Expected token \"and\" or \"or\" but got AND"},
    {"missingConjunction", "a == 1 b == 2", Fixture::Empty, false, "Expected token \"and\" or \"or\" but got b"},
    {"listWithoutBracket", "level in 1", Fixture::Empty, false, "Expected token \"[\" but got 1"},
    {"listWithoutComma", "level in [1 2]", Fixture::Empty, false, "Expected a , or ] in expression but got 2"},
    {"listEndsAfterComma", "level in [1,]", Fixture::Empty, false, "Expected token (integer) value but got ]"},
    {"listStartsWithComma", "level in [,1]", Fixture::Empty, false, "Not expected token in expression: ,"},
    {"listNotInteger", "level in [1, x]", Fixture::Empty, false, "Expected token (integer) value or ] but got x"},
    {"listUnclosed", "level in [1, 2", Fixture::Empty, false, "Invalid filter expression: level in [1, 2"},
    {"commaInValue", "level == 1,2", Fixture::Empty, false, "Expected token \"and\" or \"or\" but got ,"},
    {"listIntegerWithAPlus", "level in [+0]", Fixture::Comment, true, ""},
    {"listIntegerWithTwoSigns", "level in [+-1]", Fixture::Empty, false, "Expected token (integer) value or ] but got +-1"},
    // A property's text is a number only when it is digits: a comma is no
    // thousands separator, and "1,0" is not ten.
    {"textWithACommaIsNoNumber", "count == 10", Fixture::Broken, false, ""},
    {"textWithACommaIsInNoList", "count not_in [1]", Fixture::Broken, false, ""},
    {"textWithAPlusIsNoNumber", "signed == 5", Fixture::Broken, false, ""},
    {"negativeTextIsANumber", "stored == -7", Fixture::Broken, true, ""},
};

class ExpressionTest : public ::testing::TestWithParam<ExpressionCase>
{
};

TEST_P(ExpressionTest, parsesAndMatchesAsSpecified)
{
    const ExpressionCase& c = GetParam();
    if (!c.error.empty())
    {
        try
        {
            parseFilterExpression(c.expression);
            // FAIL() records the failure and returns from the test, so a parse that wrongly
            // succeeds cannot pass unnoticed.
            FAIL() << "no error";
        }
        catch (const Poco::Exception& e)
        {
            // The whole message is compared, including the input echoed at its end, so the three
            // blanks of blanksOnly have to survive.
            EXPECT_EQ(c.error, e.message());
            EXPECT_EQ(0, e.code());
        }
        return;
    }
    AbstractFilter::Ptr filter = parseFilterExpression(c.expression);
    // The settings keep the text as typed. For inListCompact that is "in[5 ,6 ,7]", not the tidy
    // form that toString() gives.
    EXPECT_EQ(c.expression, filter->settings().expression);
    EXPECT_EQ(c.matches, filter->matches(fixture(c.telegram)));
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionTest, ::testing::ValuesIn(EXPRESSION_CASES),
    [](const ::testing::TestParamInfo<ExpressionCase>& info) { return info.param.name; });

TEST(FilterParse, leafKindsFollowOperatorAndValue)
{
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<PropertyCollectionFilterInt>(parseFilterExpression("level == 0")));
    // The operator decides before the value does: 0 would be an integer after "==", but like
    // compares text.
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<PropertyCollectionFilterStr>(parseFilterExpression("level like 0")));
    auto list = std::dynamic_pointer_cast<InListFilterInt>(parseFilterExpression("level not_in [1,2,3]"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(NotIn, list->op());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), list->values());
    auto chain = std::dynamic_pointer_cast<FilterAnd>(parseFilterExpression("a in [1] and b in [2] and c == x"));
    ASSERT_NE(nullptr, chain);
    // A chain of equal conjunctions is flat: three terms give three children, not a pair nested in
    // a pair.
    ASSERT_EQ(3u, chain->filters().size());
    auto second = std::dynamic_pointer_cast<InListFilterInt>(*(chain->filters().begin() + 1));
    ASSERT_NE(nullptr, second);
    // The second list must hold just its own value. A parser that carried values over from the
    // first list would give {1, 2} here.
    EXPECT_EQ((std::vector<int32_t>{2}), second->values());
}

TEST(FilterParse, inListTextForm)
{
    InListFilterInt filter("control_field_2.hop_count", {0, 1, 2}, In);
    EXPECT_EQ("control_field_2.hop_count in [0, 1, 2]", filter.toString());
    // An empty list still writes its brackets, so the text stays an expression that the parser
    // accepts.
    EXPECT_EQ("k not_in []", InListFilterInt("k", {}, NotIn).toString());
}

TEST(FilterMatch, inactiveFilterIsPassedOverAndFailsAnAndChain)
{
    Filters set;
    AbstractFilter::Ptr off = parseFilterExpression("level == 0");
    off->settings().active = false;
    off->settings().name = "off";
    AbstractFilter::Ptr on = parseFilterExpression("frame.protocol == tag");
    on->settings().name = "on";
    set.add(off);
    set.add(on);
    // Both filters fit the telegram and "off" stands first, so the name "on" shows that the
    // inactive one was passed over.
    EXPECT_EQ("on", set.match(errorComment()).name);

    Filters children;
    children.add(off);
    children.add(on);
    // Inside a chain the inactive child counts as not matching. That makes the AND false, while
    // the OR goes on to the second child. An OR without children is false as well.
    EXPECT_FALSE(FilterAnd(children).matches(errorComment()));
    EXPECT_TRUE(FilterOr(children).matches(errorComment()));
    EXPECT_FALSE(FilterOr(Filters()).matches(errorComment()));
}

TEST(FilterMatch, emptySetGivesInactiveTag)
{
    // When nothing matches, the result still carries the action Tag, so active is the field that
    // tells a hit from no hit.
    const FilterSettings none = Filters().match(errorComment());
    EXPECT_FALSE(none.active);
    EXPECT_EQ(Tag, none.action);
    EXPECT_EQ(0, none.fontStyle);
    EXPECT_TRUE(none.name.empty());
}

TEST(FilterMatch, likePatterns)
{
    EXPECT_TRUE(PropertyCollectionFilterStr::like("", "%"));
    EXPECT_TRUE(PropertyCollectionFilterStr::like("", "%%"));
    EXPECT_FALSE(PropertyCollectionFilterStr::like("x", ""));
    // Without a % at the end the pattern is tied to the end of the text, and "l_ack_type" goes on
    // after "ack".
    EXPECT_FALSE(PropertyCollectionFilterStr::like("l_ack_type", "%ack"));
    // Just the outer % signs are wildcards. "%a%b%" looks for the literal "a%b", which is in
    // "xa%by" but not in "xaby".
    EXPECT_TRUE(PropertyCollectionFilterStr::like("xa%by", "%a%b%"));
    EXPECT_FALSE(PropertyCollectionFilterStr::like("xaby", "%a%b%"));
}

TEST(GlobalFiltersTest, errorCommentWinsOverComment)
{
    GlobalFilters& global = GlobalFilters::instance();
    ASSERT_EQ(3u, global.size());
    const FilterSettings result = global.match(errorComment());
    // The telegram is also a frame named Comment, so the result depends on the order of the set:
    // the first active hit wins.
    EXPECT_EQ("Error Comment", result.name);
    EXPECT_EQ("tomato", result.color);
    EXPECT_EQ(1, result.fontStyle);
    EXPECT_EQ(Tag, result.action);
    EXPECT_EQ(&global, &GlobalFilters::instance());
}

TEST(FilterClone, copiesShareNothing)
{
    Filters original;
    original.add(parseFilterExpression("a == 1 and b like x%"));
    // Takes the filter from a clone so that the shared global object stays out of this set. The
    // temporary clone lives until the end of the statement, long enough for add() to receive the
    // pointer.
    original.add(GlobalFilters::instance().clone().begin()[0]);
    Filters copy = original.clone();
    ASSERT_EQ(2u, copy.size());
    EXPECT_NE(original.begin()[0].get(), copy.begin()[0].get());
    // Recolours the copy alone. The source set and the global set are then both expected to be
    // "tomato" still, which fails if a pointer was copied instead of the filter.
    copy.begin()[1]->settings().color = "blue";
    EXPECT_EQ("tomato", original.begin()[1]->settings().color);
    EXPECT_EQ("tomato", GlobalFilters::instance().begin()[0]->settings().color);
    auto chainCopy = std::dynamic_pointer_cast<FilterAnd>(copy.begin()[0]);
    auto chainOriginal = std::dynamic_pointer_cast<FilterAnd>(original.begin()[0]);
    ASSERT_NE(nullptr, chainCopy);
    // Cloning has to reach the children of a chain too, or an edit to a copied term would change
    // the original chain.
    EXPECT_NE(chainOriginal->filters().begin()[0].get(), chainCopy->filters().begin()[0].get());
    EXPECT_EQ("a == 1 and b like x%", chainCopy->settings().expression);
}

} // namespace
} // namespace mek
