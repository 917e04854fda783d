/*
 * Checks that what is written to a collection while a scope is open on it ends up under the
 * scope's prefix after commit(), and is gone if the scope ends without it. The first test runs one
 * describing function along two paths, through a separate collection merged afterwards and through
 * a scope on the target itself, and compares the outcomes. The other tests cover nesting, an
 * exception before the commit, attributes, removal and signals. They open scopes in blocks of
 * their own, because the result is looked at after the scope has ended.
 */
#include "utility/NestedDescriptionScope.h"

#include "utility/DescriptionWriter.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using lumora::utility::DescriptionWriter;
using lumora::utility::NestedDescriptionScope;
using lumora::utility::PropertyCollection;

namespace {

std::vector<std::string> keysOf(const PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    return keys;
}

/// The reference: a fresh collection, merged under the prefix without overwriting.
template <typename Describe>
void describeThroughFreshCollection(PropertyCollection& target, const std::string& prefix, Describe describe)
{
    PropertyCollection nested;
    describe(nested);
    // The empty filter lets every nested key through, and false keeps a value the target already
    // has under the prefixed key.
    target.mergeFiltered("", prefix, nested, false);
}

// The describing function gets the target itself and writes unprefixed keys. The commit has to
// come last, as a scope destroyed without it drops the writes.
template <typename Describe>
void describeInScope(PropertyCollection& target, const std::string& prefix, Describe describe)
{
    NestedDescriptionScope scope(target, prefix);
    describe(target);
    scope.commit();
}

PropertyCollection startingCollection()
{
    PropertyCollection properties;
    properties.setProperty("frame.name", std::string("outer"));
    // Collides with the "frame.name" written under the prefix "apdu", so the rule against
    // overwriting has something to decide: "before" must survive.
    properties.setProperty("apdu.frame.name", std::string("before"));
    return properties;
}

TEST(NestedDescriptionScopeTest, givesWhatAFreshCollectionMergedWithoutOverwritingGives)
{
    const auto describe = [](PropertyCollection& nested) {
        nested.setProperty("frame.name", std::string("GroupValueWrite"));
        nested.setProperty("data", std::vector<uint8_t>{0x0C});
        nested.setProperty("data", std::vector<uint8_t>{0x0C, 0x1A}); // the later write counts
        DescriptionWriter::setNumber(nested, "apci", static_cast<uint16_t>(2));
        DescriptionWriter::setText(nested, "frame.protocol", "knx");
        EXPECT_TRUE(nested.hasProperty("data"));
        EXPECT_FALSE(nested.hasProperty("apdu.frame.name")); // the caller's keys are not the scope's
        EXPECT_EQ(2u, nested.getProperty("data").extract<std::vector<uint8_t>>().size());
    };
    PropertyCollection reference = startingCollection();
    describeThroughFreshCollection(reference, "apdu", describe);
    PropertyCollection scoped = startingCollection();
    describeInScope(scoped, "apdu", describe);

    // Comparing the whole text also shows entries that one path has and the other lacks.
    EXPECT_EQ(reference.toString(), scoped.toString());
    EXPECT_EQ("before", scoped.getPropertyString("apdu.frame.name"));
    // extract() does not convert, so this also pins the stored type to uint16_t.
    EXPECT_EQ(2, scoped.getProperty("apdu.apci").extract<uint16_t>());
}

TEST(NestedDescriptionScopeTest, innerScopesAddTheirPrefixAndAnAbandonedOneLeavesNothing)
{
    PropertyCollection properties;
    {
        NestedDescriptionScope outer(properties, "data");
        properties.setProperty("frame.size", 13u);
        {
            // Prefixes add up from the outside in: "apci" written here becomes "data.apdu.apci"
            // once both scopes are committed.
            NestedDescriptionScope inner(properties, "apdu");
            properties.setProperty("apci", 2);
            inner.commit();
        }
        try
        {
            NestedDescriptionScope failing(properties, "control_field_2");
            properties.setProperty("hop_count", 6);
            // Leaves the block before any commit, so unwinding destroys the scope and "hop_count"
            // is dropped, while the outer scope stays usable.
            throw std::runtime_error("frame too short");
        }
        catch (const std::runtime_error&)
        {
        }
        properties.setProperty("apdu.apci", 3); // the outer scope wrote it, so it may change it
        outer.commit();
    }
    EXPECT_EQ((std::vector<std::string>{"data.apdu.apci", "data.frame.size"}), keysOf(properties));
    EXPECT_EQ(3, properties.getProperty("data.apdu.apci").extract<int>());

    {
        NestedDescriptionScope abandoned(properties, "header");
        properties.setProperty("service_type", 0x420);
    }
    EXPECT_FALSE(properties.hasProperty("header.service_type"));
    // With the abandoned scope gone, the key is stored without the "header" prefix.
    properties.setProperty("frame.name", std::string("after the scopes"));
    EXPECT_EQ("after the scopes", properties.getPropertyString("frame.name"));
}

TEST(NestedDescriptionScopeTest, attributesGoToTheScopesMapOrNowhere)
{
    PropertyCollection properties;
    properties.setAttribute("frame.description", std::string("outer"));
    {
        // Without a map to collect them, attributes written in the scope are discarded, even
        // though the scope is committed. The caller's own attribute is hidden meanwhile, hence the
        // empty result below.
        NestedDescriptionScope dropped(properties, "control_field_1");
        properties.setAttribute("frame_type_flag.enum.count", 2);
        EXPECT_TRUE(properties.getAttributes().empty());
        dropped.commit();
    }
    // Declared outside the block because the scope is given its address and the map is read after
    // the scope has ended.
    PropertyCollection::ValueMap kept;
    {
        NestedDescriptionScope collecting(properties, "additional_info", &kept);
        properties.setAttribute("0_info.description", std::string("1. Info"));
        EXPECT_EQ("1. Info", properties.getAttribute("0_info.description", 0).convert<std::string>());
        collecting.commit();
    }
    ASSERT_EQ(1u, properties.getAttributes().size());
    EXPECT_EQ("outer", properties.getAttribute("frame.description", 0).convert<std::string>());
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ("1. Info", kept.begin()->second.convert<std::string>());
}

TEST(NestedDescriptionScopeTest, removeAndClearReachOnlyTheScopesKeys)
{
    PropertyCollection properties = startingCollection();
    properties.setProperty("apdu.checksum", 1);
    {
        NestedDescriptionScope scope(properties, "apdu");
        properties.setProperty("checksum", 2);
        properties.setProperty("data", 3);
        // Takes away the scope's 2 only; the caller's "apdu.checksum" keeps its 1.
        properties.removeProperty("checksum");
        properties.removeProperty("frame.name"); // the caller's, not the scope's
        EXPECT_FALSE(properties.isEmpty());
        properties.clear();
        // Emptiness is judged by the scope's keys alone: the caller's three entries are still
        // there.
        EXPECT_TRUE(properties.isEmpty());
        // Written after clear(), so it is the one key left to commit.
        properties.setProperty("apci", 4);
        scope.commit();
    }
    EXPECT_EQ((std::vector<std::string>{"apdu.apci", "apdu.checksum", "apdu.frame.name", "frame.name"}),
        keysOf(properties));
    EXPECT_EQ(1, properties.getProperty("apdu.checksum").extract<int>());
}

TEST(NestedDescriptionScopeTest, scopeWritesEmitNoSignalAndTopLevelWritesDo)
{
    PropertyCollection properties;
    std::vector<std::string> changed;
    properties.propertyChangedSignal.connect(
        [&](const std::string& key, const Poco::Dynamic::Var&) { changed.push_back(key); });
    {
        NestedDescriptionScope scope(properties, "header");
        properties.setProperty("service_type", 0x420);
        DescriptionWriter::setText(properties, "frame.name", "IPHeader");
        // Neither the writes above nor this commit may reach the slot, so "changed" is still empty
        // when the block ends.
        scope.commit();
    }
    DescriptionWriter::setText(properties, "frame.name", "TunnellingRequest");
    DescriptionWriter::setNumber(properties, "frame.size", 23u);
    EXPECT_EQ((std::vector<std::string>{"frame.name", "frame.size"}), changed);
    EXPECT_EQ(23u, properties.getProperty("frame.size").extract<unsigned int>());
}

} // namespace
