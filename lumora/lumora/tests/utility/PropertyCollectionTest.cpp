/*
 * Pins down how a property collection stores, converts, merges and announces its values, and how
 * the attribute helpers keep descriptions, flags and enum entries beside them. Many tests connect
 * a slot that counts or records calls, which shows which operations emit the change signal and in
 * what order. Setting a property and copyTo() emit it; mergeFiltered() does not. Values and
 * attributes are separate stores: clearing the first leaves the second alone.
 */
#include "utility/PropertyAttributes.h"
#include "utility/PropertyCollection.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <thread>

using lumora::utility::PropertyCollection;

TEST(PropertyCollectionTest, missingKeyThrowsNotFoundWithKeyAsMessage)
{
    PropertyCollection properties;
    try
    {
        properties.getProperty("knx.layer");
        FAIL() << "expected Poco::NotFoundException";
    }
    catch (const Poco::NotFoundException& e)
    {
        EXPECT_EQ("knx.layer", e.message());
    }
    // The default is handed back without being stored, as the next check shows.
    EXPECT_EQ(7, properties.getPropertyOrDefault("knx.layer", 7).convert<int>());
    EXPECT_FALSE(properties.hasProperty("knx.layer"));
    // A missing key counts as empty too, so hasProperty() is needed to tell it from a key with an
    // empty value.
    EXPECT_TRUE(properties.isPropertyEmpty("knx.layer"));
    EXPECT_THROW(properties.getPropertyString("knx.layer"), Poco::NotFoundException);
}

TEST(PropertyCollectionTest, emptyValueIsPresentButEmpty)
{
    PropertyCollection properties;
    properties.setProperty("a", Poco::Dynamic::Var());
    EXPECT_TRUE(properties.hasProperty("a"));
    EXPECT_TRUE(properties.isPropertyEmpty("a"));
    // Entries are counted, not their contents: one key with an empty value makes the collection
    // non-empty.
    EXPECT_FALSE(properties.isEmpty());
    try
    {
        properties.getPropertyString("a");
        FAIL() << "expected Poco::InvalidAccessException";
    }
    catch (const Poco::InvalidAccessException& e)
    {
        EXPECT_EQ("Can not extract empty value.", e.message());
    }
    // An empty value is not converted to 0; the access throws.
    EXPECT_THROW(properties.getAs<unsigned int>("a"), Poco::InvalidAccessException);
}

TEST(PropertyCollectionTest, getPropertyStringRefusesNonText)
{
    PropertyCollection properties;
    properties.setProperty("n", 5u);
    // The text getter does not convert: 5u is not turned into "5".
    EXPECT_THROW(properties.getPropertyString("n"), Poco::BadCastException);
    properties.setProperty("s", std::string("text"));
    EXPECT_EQ("text", properties.getPropertyString("s"));
}

TEST(PropertyCollectionTest, getAsConvertsByDynamicRules)
{
    PropertyCollection properties;
    properties.setProperty("n", 300u);
    properties.setProperty("t", std::string("12"));
    EXPECT_EQ(300u, properties.getAs<unsigned int>("n"));
    // Text is read as a number even for a character type: "12" gives 12, not the character '1'.
    EXPECT_EQ(12u, properties.getAs<unsigned char>("t"));
    // 300 is above 255, the largest unsigned char, and is refused instead of being cut down to 44.
    EXPECT_THROW(properties.getAs<unsigned char>("n"), Poco::RangeException);
    // For bool, a number other than zero is true.
    EXPECT_TRUE(properties.getAs<bool>("n"));
}

TEST(PropertyCollectionTest, sameValueTwiceSignalsTwice)
{
    PropertyCollection properties;
    std::vector<std::string> seen;
    properties.propertyChangedSignal.connect(
        [&](const std::string& key, const Poco::Dynamic::Var& value) { seen.push_back(key + "=" + value.toString()); });
    properties.setProperty("a", 1);
    properties.setProperty("a", 1);
    // Setting does not compare with the old value, so a slot must be ready for repeated news of
    // the same value.
    EXPECT_EQ((std::vector<std::string>{"a=1", "a=1"}), seen);
}

TEST(PropertyCollectionTest, slotMayReadCollectionOnWritingThread)
{
    PropertyCollection properties;
    int readBack = 0;
    properties.propertyChangedSignal.connect(
        [&](const std::string& key, const Poco::Dynamic::Var&) { readBack = properties.getAs<int>(key); });
    // The slot reads the key while this call is still running. That needs the value to be stored
    // before the signal goes out, and a read inside the slot must not block on the collection's
    // lock.
    properties.setProperty("a", 42);
    EXPECT_EQ(42, readBack);
}

TEST(PropertyCollectionTest, throwingSlotLeavesValueStored)
{
    PropertyCollection properties;
    properties.propertyChangedSignal.connect(
        [](const std::string&, const Poco::Dynamic::Var&) { throw Poco::IllegalStateException("slot"); });
    // The slot's exception passes through setProperty() to the caller, but the value was stored
    // before the signal. A caller that catches it must not take the write as undone.
    EXPECT_THROW(properties.setProperty("a", 1), Poco::IllegalStateException);
    EXPECT_EQ(1, properties.getAs<int>("a"));
    // Without this the slot would throw again in the thread below, and an exception leaving a
    // thread function ends the program.
    properties.propertyChangedSignal.disconnect_all_slots();
    // A second thread is needed to notice a lock still held: the same thread might get a recursive
    // lock again, while this one would wait forever and join() would hang.
    std::thread other([&] { properties.setProperty("b", 2); }); // the lock was released on the way out
    other.join();
    EXPECT_EQ(2, properties.getAs<int>("b"));
}

TEST(PropertyCollectionTest, mergeFilteredPrefixesAndDoesNotOverwrite)
{
    PropertyCollection source;
    source.setProperty("length", 4u);
    source.setProperty("lead", 1u);
    source.setProperty("other", 9u);
    PropertyCollection target;
    target.setProperty("cemi.length", 99u);
    int signals = 0;
    target.propertyChangedSignal.connect([&](const std::string&, const Poco::Dynamic::Var&) { ++signals; });

    // The filter is compared with the start of the source key, before the prefix and a dot are
    // added. "le" takes "length" and "lead" but not "other", and the existing 99 stays.
    target.mergeFiltered("le", "cemi", source, false);
    EXPECT_EQ(99u, target.getAs<unsigned int>("cemi.length"));
    EXPECT_EQ(1u, target.getAs<unsigned int>("cemi.lead"));
    EXPECT_FALSE(target.hasProperty("cemi.other"));
    // Adding "cemi.lead" changed the target, yet the merge emitted nothing, so listeners do not
    // hear of merged values.
    EXPECT_EQ(0, signals);

    // The empty filter takes all three keys, and true lets the source's 4 replace the 99.
    target.mergeFiltered("", "cemi", source, true);
    EXPECT_EQ(4u, target.getAs<unsigned int>("cemi.length"));
    EXPECT_EQ(9u, target.getAs<unsigned int>("cemi.other"));

    PropertyCollection flat;
    flat.mergeOverwrite(source);
    std::vector<std::string> keys;
    flat.getKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"lead", "length", "other"}), keys);
}

TEST(PropertyCollectionTest, keysFollowByteOrderAndPrefix)
{
    PropertyCollection properties;
    properties.setProperty("knx.layer", 1);
    properties.setProperty("knx.ip.routing", 2);
    properties.setProperty("port.type", 3);
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // Order comes from the bytes of the keys, not from when they were set: "knx.ip.routing"
    // precedes "knx.layer" because 'i' is less than 'l'.
    EXPECT_EQ((std::vector<std::string>{"knx.ip.routing", "knx.layer", "port.type"}), keys);
    keys.clear();
    // The prefix is plain text, so the dot is part of what has to match.
    properties.getKeysWithPrefix("knx.", keys);
    EXPECT_EQ((std::vector<std::string>{"knx.ip.routing", "knx.layer"}), keys);
    keys.clear();
    properties.getKeysWithPrefix("", keys);
    EXPECT_EQ(3u, keys.size());
}

TEST(PropertyCollectionTest, copyToRunsTargetSignalPerKey)
{
    PropertyCollection source;
    source.setProperty("input.A", 1);
    source.setProperty("input.B", 2);
    source.setProperty("output.C", 3);
    PropertyCollection target;
    std::vector<std::string> seen;
    target.propertyChangedSignal.connect([&](const std::string& key, const Poco::Dynamic::Var&) { seen.push_back(key); });
    // Keys keep their full names, and each copied one is announced by the target. "output.C" does
    // not match and is neither copied nor signalled.
    source.copyTo("input.", target);
    EXPECT_EQ((std::vector<std::string>{"input.A", "input.B"}), seen);
}

TEST(PropertyCollectionTest, copiesCarryNoSignalConnections)
{
    PropertyCollection original;
    int signals = 0;
    original.propertyChangedSignal.connect([&](const std::string&, const Poco::Dynamic::Var&) { ++signals; });
    original.setProperty("a", 1);
    lumora::utility::setPropertyDescription(original, "a", "A");

    PropertyCollection copy(original);
    copy.setProperty("a", 2);
    // Still the 1 from setting "a" on the original: writing to the copy does not call the
    // original's slot.
    EXPECT_EQ(1, signals);
    // Attributes, unlike connections, go along with the copy.
    EXPECT_EQ("A", lumora::utility::getPropertyDescription(copy, "a", ""));

    PropertyCollection assigned;
    int assignedSignals = 0;
    assigned.propertyChangedSignal.connect([&](const std::string&, const Poco::Dynamic::Var&) { ++assignedSignals; });
    assigned = original;
    assigned.setProperty("a", 3);
    // The one signal comes from setProperty() after the assignment, so the assignment itself
    // emitted nothing.
    EXPECT_EQ(1, assignedSignals); // keeps its own connections
    EXPECT_EQ(1, signals);

    // Assigning a collection to itself must neither lose its entries nor block.
    assigned = assigned;
    EXPECT_EQ(3, assigned.getAs<int>("a"));
}

TEST(PropertyCollectionTest, toStringFormatsEachEntry)
{
    PropertyCollection properties;
    EXPECT_EQ("", properties.toString());
    properties.setProperty("a", static_cast<unsigned char>(1));
    // A byte is shown as a hexadecimal number, not as a character, and the entry ends with a line
    // break.
    EXPECT_EQ("a::1 = 0x01\n", properties.toString());
}

TEST(PropertyCollectionTest, clearKeepsAttributes)
{
    PropertyCollection properties;
    properties.setProperty("a", 1);
    lumora::utility::setPropertyReadOnly(properties, "a", true);
    properties.clear();
    EXPECT_TRUE(properties.isEmpty());
    // The attribute outlives the value it belongs to, so a key set again after clear() would still
    // be read-only.
    EXPECT_TRUE(lumora::utility::isPropertyReadOnly(properties, "a"));
}

TEST(PropertyAttributesTest, enumAndFlagsWriteIndexedAttributes)
{
    PropertyCollection properties;
    lumora::utility::setPropertyEnum(properties, "mode", {{"off", 0u}, {"on", 1u}});
    const auto& attributes = properties.getAttributes();
    // One count plus a key and a value for each of the two entries: 1 + 2 * 2 = 5.
    EXPECT_EQ(5u, attributes.size());
    EXPECT_EQ(2u, attributes.at("mode.enum.count").extract<unsigned int>());
    EXPECT_EQ("off", attributes.at("mode.enum.0.key").extract<std::string>());
    EXPECT_EQ(0u, attributes.at("mode.enum.0.value").extract<unsigned int>());
    EXPECT_EQ("on", attributes.at("mode.enum.1.key").extract<std::string>());
    EXPECT_EQ(1u, attributes.at("mode.enum.1.value").extract<unsigned int>());

    lumora::utility::setPropertyFlags(properties, "layers", {"link", "raw"});
    EXPECT_EQ(2u, properties.getAttribute("layers.flag.count", 0u).extract<unsigned int>());
    // Flags hold their name directly under the index, without the "key" and "value" parts of an
    // enum entry; indexes start at 0, so "raw" is number 1.
    EXPECT_EQ("raw", properties.getAttribute("layers.flag.1", "").extract<std::string>());
}

TEST(PropertyAttributesTest, defaultsForAbsentAttributes)
{
    PropertyCollection properties;
    // With no attribute set, a property is visible and writable; the two defaults differ.
    EXPECT_TRUE(lumora::utility::isPropertyVisible(properties, "x"));
    EXPECT_FALSE(lumora::utility::isPropertyReadOnly(properties, "x"));
    EXPECT_EQ("dflt", lumora::utility::getPropertyDescription(properties, "x", "dflt"));
    lumora::utility::setPropertyVisible(properties, "x", false);
    EXPECT_FALSE(lumora::utility::isPropertyVisible(properties, "x"));
    lumora::utility::setPropertyAttribute(properties, "x", "description", 5);
    // The default stands in for an absent attribute only. A description stored as the number 5 is
    // present but not text, so reading it throws.
    EXPECT_THROW(lumora::utility::getPropertyDescription(properties, "x", ""), Poco::BadCastException);
}
