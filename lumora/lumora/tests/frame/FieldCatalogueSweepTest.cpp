// Invariants that every field catalogue keeps for every frame type it holds.

#include "support/CatalogueFrameTypes.h"

#include <gtest/gtest.h>

#include <Poco/NumberParser.h>

#include <regex>
#include <set>

using lumora::frame::FieldAttributeMap;
using lumora::test::CatalogueFamily;
using lumora::test::catalogueFamilies;

namespace {

/// Splits "field.attribute" at the first dot (field names hold no dot).
std::pair<std::string, std::string> splitKey(const std::string& key)
{
    // Only the first dot separates: "apci.enum.3.key" gives "apci" and "enum.3.key". A key without
    // a dot gets an empty attribute, which the pattern of known attributes then rejects.
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos)
        return {key, ""};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

bool isText(const Poco::Dynamic::Var& value)
{
    return value.type() == typeid(std::string);
}

// Gives an empty string both for a missing key and for a value that is not text, so one check for
// emptiness in the callers covers both.
std::string text(const FieldAttributeMap& attributes, const std::string& key)
{
    const auto it = attributes.find(key);
    return it != attributes.end() && isText(it->second) ? it->second.extract<std::string>() : std::string();
}

void checkBitSizes(const std::string& frame, const std::vector<std::string>& fields,
    const FieldAttributeMap& attributes)
{
    const std::set<std::string> unique(fields.begin(), fields.end());
    // The set drops repeated names, so it is smaller than the list when a field occurs twice.
    EXPECT_EQ(unique.size(), fields.size()) << frame << ": a field name repeats";
    for (const std::string& field : fields)
    {
        // A failed ASSERT leaves only this helper; the test goes on with the remaining checks for
        // the frame.
        const std::string size = text(attributes, field + ".bit_size");
        ASSERT_FALSE(size.empty()) << frame << ": no text bit_size for " << field;
        int bits = 0;
        ASSERT_TRUE(Poco::NumberParser::tryParse(size, bits)) << frame << "." << field;
        // A size is positive or exactly -1, the value that fields with a min or max must have; 0
        // is refused.
        EXPECT_TRUE(bits == -1 || bits > 0) << frame << "." << field << " " << size;
    }
}

void checkAttributeKeys(const std::string& frame, const std::vector<std::string>& fields,
    const FieldAttributeMap& attributes)
{
    // The whole attribute has to match, so "min2" is unknown. The spelling "prefered_display_mode"
    // is the one in the stored keys and must stay as it is.
    static const std::regex known(
        "bit_size|enum\\.count|enum\\.[0-9]+\\.(key|value)|prefered_display_mode|min|max|visible|suffix|"
        "knx_address\\.is_individual");
    const std::set<std::string> listed(fields.begin(), fields.end());
    for (const auto& [key, value] : attributes)
    {
        const auto [field, attribute] = splitKey(key);
        EXPECT_TRUE(listed.count(field)) << frame << ": " << key << " names a field outside the list";
        EXPECT_TRUE(std::regex_match(attribute, known)) << frame << ": unknown attribute " << key;
        // The count is the one attribute stored as a number; the others are text, even where they
        // hold digits.
        if (attribute == "enum.count")
            EXPECT_EQ(typeid(int), value.type()) << frame << ": " << key << " is no int";
        else
            EXPECT_TRUE(isText(value)) << frame << ": " << key << " is no text";
    }
    for (const std::string& field : fields)
    {
        // Either bound is enough to demand the full set: a lone max fails below because the
        // missing min reads as empty text instead of "0".
        const bool bounded = attributes.count(field + ".min") || attributes.count(field + ".max");
        if (!bounded)
            continue;
        EXPECT_EQ("-1", text(attributes, field + ".bit_size")) << frame << "." << field << " bounded but fixed";
        EXPECT_EQ("0", text(attributes, field + ".min")) << frame << "." << field;
        EXPECT_FALSE(text(attributes, field + ".max").empty()) << frame << "." << field;
    }
}

void checkEnumerations(const std::string& frame, const std::vector<std::string>& fields,
    const FieldAttributeMap& attributes)
{
    for (const std::string& field : fields)
    {
        const auto countEntry = attributes.find(field + ".enum.count");
        const int count = countEntry == attributes.end() ? 0 : countEntry->second.extract<int>();
        std::size_t enumKeys = 0;
        // rfind with position 0 tests for a prefix. The dot at its end keeps the keys of a longer
        // field name out of the number.
        for (const auto& entry : attributes)
            if (entry.first.rfind(field + ".enum.", 0) == 0)
                ++enumKeys;
        if (countEntry == attributes.end())
        {
            EXPECT_EQ(0u, enumKeys) << frame << "." << field << ": enumeration entries without a count";
            continue;
        }
        EXPECT_GT(count, 0) << frame << "." << field;
        // One count plus a key and a value per entry: three entries make 1 + 2 * 3 = 7. Together
        // with the loop below, which looks up each index under the count, this rules out gaps and
        // surplus indices.
        EXPECT_EQ(1u + 2u * count, enumKeys) << frame << "." << field << ": stray enumeration entries";
        for (int i = 0; i < count; ++i)
        {
            const std::string prefix = field + ".enum." + std::to_string(i) + ".";
            EXPECT_FALSE(text(attributes, prefix + "key").empty()) << frame << ": " << prefix << "key";
            int value = -1;
            // The value is stored as text but must parse as an integer; a missing one reads as
            // empty and fails as well.
            EXPECT_TRUE(Poco::NumberParser::tryParse(text(attributes, prefix + "value"), value))
                << frame << ": " << prefix << "value";
        }
    }
}

} // namespace

class FieldCatalogueSweepTest : public testing::TestWithParam<CatalogueFamily>
{
};

TEST_P(FieldCatalogueSweepTest, everyFrameTypeKeepsTheCatalogueInvariants)
{
    const CatalogueFamily& family = GetParam();
    for (const auto& entry : family.types)
    {
        const std::string& frame = entry.first;
        // The helpers report from their own lines, so the trace adds the family and frame type to
        // their failures.
        SCOPED_TRACE(family.name + " " + frame);
        const std::vector<std::string> fields = family.fieldNames(frame);
        EXPECT_FALSE(fields.empty());
        FieldAttributeMap attributes;
        family.fieldAttributes(frame, attributes);
        checkBitSizes(frame, fields, attributes);
        checkAttributeKeys(frame, fields, attributes);
        checkEnumerations(frame, fields, attributes);
    }
}

TEST_P(FieldCatalogueSweepTest, storingASetTwiceChangesNothing)
{
    const CatalogueFamily& family = GetParam();
    for (const auto& entry : family.types)
    {
        FieldAttributeMap once;
        family.fieldAttributes(entry.first, once);
        // The second call writes into a map that already holds the set, where it may neither add a
        // key nor alter a value.
        FieldAttributeMap twice = once;
        family.fieldAttributes(entry.first, twice);
        EXPECT_EQ(once.size(), twice.size()) << entry.first;
        // With equal sizes, finding each first entry unchanged in the second map means that the
        // maps are the same.
        for (const auto& [key, value] : once)
            EXPECT_TRUE(twice.at(key) == value) << entry.first << " " << key;
    }
}

TEST_P(FieldCatalogueSweepTest, unknownNamesGiveNothingAndLeaveTheMapAlone)
{
    const CatalogueFamily& family = GetParam();
    for (const std::string name : {"", "LPDU", "GetServerItem.req", "adcread", "hpai"})
    {
        EXPECT_TRUE(family.fieldNames(name).empty()) << name;
        // The entry already present would reveal a lookup that clears the map or overwrites it
        // before finding the name unknown.
        FieldAttributeMap attributes{{"apci.bit_size", std::string("kept")}};
        family.fieldAttributes(name, attributes);
        ASSERT_EQ(1u, attributes.size()) << name;
        EXPECT_EQ("kept", attributes["apci.bit_size"].extract<std::string>());
    }
}

// The family name becomes part of the test name, so it must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllFamilies, FieldCatalogueSweepTest, testing::ValuesIn(catalogueFamilies()),
    [](const testing::TestParamInfo<CatalogueFamily>& info) { return info.param.name; });
