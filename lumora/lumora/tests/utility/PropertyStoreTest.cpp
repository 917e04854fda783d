/*
 * Checks that PropertyStore keeps typed values under text keys without losing a value, its type or
 * its key. Entries are reached in two steps: find turns a key into an index, or NPOS when it is
 * absent, and value, assign and erase take that index. An index is looked up again after a
 * removal, since later entries may have moved. The parameterized suite covers one value per type,
 * and the other tests cover lookup, key order, removal, repeated overwriting and copying between
 * stores.
 */
#include "utility/PropertyStore.h"

#include <Poco/Timestamp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using lumora::utility::PropertyStore;
using Poco::Dynamic::Var;

namespace {

struct TypedValue
{
    const char* name;
    Var value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TypedValue. A failure then shows the case name instead of the raw bytes of the struct.
void PrintTo(const TypedValue& c, std::ostream* os)
{
    *os << c.name;
}

class PropertyStoreValueTest : public ::testing::TestWithParam<TypedValue>
{
};

// A value reads back as exactly the type it was stored as (descriptions and
// their readers extract by type), also after a value of another kind was there.
TEST_P(PropertyStoreValueTest, readsBackWithItsOwnType)
{
    const Var& value = GetParam().value;
    PropertyStore store;
    const std::size_t index = store.append("key", value);
    // Read before the overwrites below, so the loop checks the value written by append as well as
    // the one written by assign.
    const Var fresh = store.value(index);
    store.assign(index, std::string("a text that is longer than the small-string buffer"));
    store.assign(index, value);
    for (const Var& back : {fresh, store.value(index)})
    {
        EXPECT_EQ(value.isEmpty(), back.isEmpty());
        // Converting an empty Var throws in Poco, so an empty value is compared by isEmpty alone.
        if (value.isEmpty())
            continue;
        // The text comparison alone would miss a changed type: 60000 gives the same text as
        // uint16_t and as int.
        EXPECT_TRUE(back.type() == value.type()) << back.type().name();
        EXPECT_EQ(value.convert<std::string>(), back.convert<std::string>());
    }
}

// Supplies the last part of each test name, as in
// Types/PropertyStoreValueTest.readsBackWithItsOwnType/int8. Names must be unique and hold only
// letters, digits or underscores, or GoogleTest rejects them.
std::string valueName(const ::testing::TestParamInfo<TypedValue>& info)
{
    return info.param.name;
}

// Types of equal width still need entries of their own: long and long long are distinct in C++
// even where both have 64 bits, and char differs from both int8_t and uint8_t.
const std::vector<TypedValue> TYPED_VALUES{
    {"empty", Var()},
    {"boolean", Var(true)},
    {"int8", Var(static_cast<int8_t>(-7))},
    {"uint8", Var(static_cast<uint8_t>(200))},
    {"int16", Var(static_cast<int16_t>(-30000))},
    {"uint16", Var(static_cast<uint16_t>(60000))},
    {"int32", Var(-2000000000)},
    {"uint32", Var(4000000000u)},
    {"long", Var(-5000000000L)},
    {"unsignedLong", Var(9000000000UL)},
    {"longLong", Var(-5000000001LL)},
    {"unsignedLongLong", Var(9000000001ULL)},
    {"float", Var(1.5f)},
    {"double", Var(-2.25)},
    {"shortText", Var(std::string("knx"))},
    {"emptyText", Var(std::string())},
    {"longText", Var(std::string(300, 'x'))},
    {"bytes", Var(std::vector<uint8_t>{0x06, 0x10, 0x04, 0x20})},
    {"noBytes", Var(std::vector<uint8_t>())},
    {"character", Var('c')},
    {"timestamp", Var(Poco::Timestamp(1234))},
};

INSTANTIATE_TEST_SUITE_P(Types, PropertyStoreValueTest, ::testing::ValuesIn(TYPED_VALUES), valueName);

TEST(PropertyStoreTest, findsEveryKeyAcrossIndexGrowth)
{
    PropertyStore store;
    for (int i = 0; i < 2000; ++i)
        store.append("apdu.field." + std::to_string(i), i);
    ASSERT_EQ(2000u, store.size());
    for (int i = 0; i < 2000; ++i)
    {
        const std::size_t index = store.find("apdu.field." + std::to_string(i));
        ASSERT_NE(PropertyStore::NPOS, index) << i;
        // extract throws when the held type is not exactly int, so this checks the type along with
        // the number.
        EXPECT_EQ(i, store.value(index).extract<int>());
    }
    // The first key is one past the last stored, the second a prefix shared by all stored keys;
    // neither may match, so a lookup has to compare whole keys.
    EXPECT_EQ(PropertyStore::NPOS, store.find("apdu.field.2000"));
    EXPECT_EQ(PropertyStore::NPOS, store.find("apdu.field."));
}

TEST(PropertyStoreTest, orderFollowsKeyBytesWhateverTheWriteOrder)
{
    std::vector<std::string> keys{"b", "a.b", "a", "frame.data", "frame", "a.a", "B", "frame.size", ""};
    // The fixed seed makes the shuffled order repeatable from run to run.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
    PropertyStore store;
    for (const std::string& key : keys)
        store.append(key, 1);
    // std::string compares bytes as unsigned values, which gives "", B, a, a.a, a.b, b, frame,
    // frame.data, frame.size.
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> ordered;
    // ordered() yields entry indexes sorted by key, not the keys themselves.
    for (uint32_t index : store.ordered())
        ordered.emplace_back(store.key(index));
    EXPECT_EQ(keys, ordered);
    // lowerBound returns a position within ordered(), not an entry index, so it has to go through
    // ordered() first. "fr" falls after "b" and leads to position 6, "frame".
    EXPECT_EQ("frame", store.key(store.ordered()[store.lowerBound("fr")]));
    // No key reaches "z", so the result is the end position, 9, which must not be used to
    // subscript ordered().
    EXPECT_EQ(store.size(), store.lowerBound("z"));
}

TEST(PropertyStoreTest, eraseAndTruncateKeepTheRestFindable)
{
    PropertyStore store;
    for (int i = 0; i < 10; ++i)
        store.append("k" + std::to_string(i), std::string("value ") + std::to_string(i));
    // Nine entries are left and k8 is now the eighth of them, so cutting to seven drops k8 and k9.
    store.erase(store.find("k3"));
    store.truncate(7); // entries k0..k2, k4..k7 remain
    EXPECT_EQ(7u, store.size());
    EXPECT_EQ(PropertyStore::NPOS, store.find("k3"));
    EXPECT_EQ(PropertyStore::NPOS, store.find("k8"));
    for (int i : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ("value " + std::to_string(i), store.value(store.find("k" + std::to_string(i))).extract<std::string>());
    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(PropertyStore::NPOS, store.find("k0"));
    // The key comes back with another type, so neither the old index entry nor the old text may
    // show through.
    store.append("k0", 5);
    EXPECT_EQ(5, store.value(store.find("k0")).extract<int>());
}

TEST(PropertyStoreTest, manyOverwritesAndRemovalsKeepValuesAndKeysRight)
{
    // Overwrites with longer values and removals leave unused buffer space
    // that is compacted now and then; every value must survive that.
    PropertyStore store;
    for (int round = 0; round < 3000; ++round)
    {
        const std::string key = "state." + std::to_string(round % 17);
        // The kind cycles with 3 and the key with 17, so every key passes through all three kinds:
        // state.0 holds text in round 0, a number in round 17 and bytes in round 34. Lengths start
        // at 0, which brings in empty texts and byte lists too.
        const Var value = round % 3 == 0 ? Var(std::string(static_cast<std::size_t>(round % 97), 'a' + round % 26))
            : round % 3 == 1 ? Var(std::vector<uint8_t>(static_cast<std::size_t>(round % 53), uint8_t(round)))
                             : Var(round);
        const std::size_t index = store.find(key);
        if (index == PropertyStore::NPOS)
            store.append(key, value);
        else
            store.assign(index, value);
        if (round % 5 == 0)
        {
            // In round 0 this looks for "temporary.-5", which was never stored; hence the NPOS
            // check before erasing.
            const std::size_t gone = store.find("temporary." + std::to_string(round - 5));
            if (gone != PropertyStore::NPOS)
                store.erase(gone);
            store.append("temporary." + std::to_string(round), std::string(40, 't'));
        }
        // The key is looked up again because the erase above may have moved its entry.
        const Var back = store.value(store.find(key));
        ASSERT_TRUE(back.type() == value.type()) << round;
        ASSERT_EQ(value.convert<std::string>(), back.convert<std::string>()) << round;
    }
    // The 17 state keys and the last temporary one, temporary.2995.
    EXPECT_EQ(18u, store.size());
}

TEST(PropertyStoreTest, copyFromTakesTheValueOfAnotherStore)
{
    PropertyStore source;
    source.append("text", std::string("Extended Frame"));
    source.append("bytes", std::vector<uint8_t>{1, 2, 3});
    source.append("number", static_cast<uint16_t>(513));
    source.append("other", Poco::Timestamp(99));
    PropertyStore target;
    target.append("number", std::string("kept"));
    // The last argument says whether an existing key is overwritten. With false, "number" keeps
    // the text the target already had, while the three absent keys are added. The index passed
    // belongs to the source store, where "number" sits at another place than in the target.
    for (const char* key : {"text", "bytes", "number", "other"})
        target.copyFrom(key, source, source.find(key), false);
    EXPECT_EQ("Extended Frame", target.value(target.find("text")).extract<std::string>());
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), target.value(target.find("bytes")).extract<std::vector<uint8_t>>());
    EXPECT_EQ("kept", target.value(target.find("number")).extract<std::string>());
    EXPECT_EQ(Poco::Timestamp(99), target.value(target.find("other")).extract<Poco::Timestamp>());
    target.copyFrom("number", source, source.find("number"), true);
    EXPECT_EQ(513, target.value(target.find("number")).extract<uint16_t>());
    // Here the store is its own source, so the value must survive the store growing while it is
    // copied.
    target.copyFrom("again", target, target.find("text"), false);
    EXPECT_EQ("Extended Frame", target.value(target.find("again")).extract<std::string>());
}

} // namespace
