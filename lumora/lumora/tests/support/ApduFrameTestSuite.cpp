/*
 * Checks frame classes against table rows without knowing the concrete class: each row brings a
 * maker function, input bytes and the expected fields. A test builds the frame, has it describe
 * itself into a property collection, and compares the set of keys and the typed values with the
 * row. The helpers at the top build expected values with an exact type, which the shared
 * comparison relies on. The class tests derive their inputs from the row, either as a generated
 * pattern of the minimum length or as the bytes before and after initialize.
 */
#include "support/ApduFrameTestSuite.h"

#include "frame/FrameException.h"
#include "utility/PropertyCollection.h"

#include <set>

namespace lumora {
namespace test {

using frame::AbstractProtocolFrame;
using utility::PropertyCollection;

// The cast decides which type the Var holds. Since expectSameValue compares types first, u8(1) and
// u16(1) do not match.
Poco::Dynamic::Var u8(unsigned value)
{
    return static_cast<uint8_t>(value);
}

Poco::Dynamic::Var u16(unsigned value)
{
    return static_cast<uint16_t>(value);
}

Poco::Dynamic::Var u32(uint32_t value)
{
    return value;
}

Poco::Dynamic::Var bytes(std::vector<uint8_t> value)
{
    return value;
}

Poco::Dynamic::Var text(const char* value)
{
    // Stored as std::string because the comparisons test for that type and extract it.
    return std::string(value);
}

// The type is checked first because extracting a different type throws. A failed ASSERT returns
// from this helper only, so the calling test goes on with its next check. Numbers are widened to
// 64 bits, which loses nothing once the types agree.
void expectSameValue(const Poco::Dynamic::Var& actual, const Poco::Dynamic::Var& expected, const std::string& key)
{
    ASSERT_EQ(std::string(expected.type().name()), std::string(actual.type().name())) << "type of " << key;
    if (expected.type() == typeid(std::vector<uint8_t>))
        EXPECT_EQ(expected.extract<std::vector<uint8_t>>(), actual.extract<std::vector<uint8_t>>()) << key;
    else if (expected.type() == typeid(std::string))
        EXPECT_EQ(expected.extract<std::string>(), actual.extract<std::string>()) << key;
    else
        EXPECT_EQ(expected.convert<uint64_t>(), actual.convert<uint64_t>()) << key;
}

void PrintTo(const ApduDecodeCase& row, std::ostream* out)
{
    *out << row.className << " over " << row.bytes.size() << " bytes";
}

void PrintTo(const ApduClassCase& row, std::ostream* out)
{
    *out << row.className << " (minimum " << row.minimumLength << ")";
}

namespace {

const char* const fixedKeys[] = {"frame.data", "frame.size", "frame.protocol", "frame.name"};

// Yields 0x5B, 0x80, 0xA5 and so on, wrapping at 256. The step of 37 is odd, so no value repeats
// within 256 bytes and a field read from the wrong offset shows up.
std::vector<uint8_t> pattern(uint32_t size)
{
    std::vector<uint8_t> result(size);
    for (uint32_t i = 0; i < size; ++i)
        result[i] = static_cast<uint8_t>(0x5B + 37 * i);
    return result;
}

void expectFixedKeys(const PropertyCollection& properties, const std::string& className,
    const uint8_t* data, uint32_t size)
{
    expectSameValue(properties.getProperty("frame.data"), bytes(std::vector<uint8_t>(data, data + size)), "frame.data");
    expectSameValue(properties.getProperty("frame.size"), u32(size), "frame.size");
    expectSameValue(properties.getProperty("frame.protocol"), text("knx"), "frame.protocol");
    expectSameValue(properties.getProperty("frame.name"), text(className.c_str()), "frame.name");
}

// Returned as a set, so the order in which the collection lists its keys doesn't matter.
std::set<std::string> keysOf(const PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    return {keys.begin(), keys.end()};
}

// Works for the field lists of both row types, since it needs only their key member.
template <class Fields>
std::set<std::string> expectedKeys(const Fields& fields)
{
    std::set<std::string> keys(std::begin(fixedKeys), std::end(fixedKeys));
    for (const auto& field : fields)
        keys.insert(field.key);
    return keys;
}

// The type is tested before extracting, because extract throws on a value that is not a string.
bool isUnreadable(const Poco::Dynamic::Var& value)
{
    return value.type() == typeid(std::string) && value.extract<std::string>() == "---";
}

} // namespace

TEST_P(ApduDecodeTest, describesEveryKeyWithItsType)
{
    const ApduDecodeCase& row = GetParam();
    // A view of the caller's bytes and an owned copy must give the same description.
    for (bool attach : {true, false})
    {
        auto frame = row.make(row.bytes.data(), row.bytes.size(), attach);
        EXPECT_TRUE(frame->isValid());
        PropertyCollection properties;
        frame->toProperties(properties);
        expectFixedKeys(properties, row.className, row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
        for (const ApduExpectedValue& field : row.fields)
        {
            ASSERT_TRUE(properties.hasProperty(field.key)) << field.key;
            expectSameValue(properties.getProperty(field.key), field.value, field.key);
        }
        // The loop above finds missing or wrong keys; only comparing the whole sets finds surplus
        // ones.
        EXPECT_EQ(expectedKeys(row.fields), keysOf(properties));
    }
}

TEST_P(ApduDecodeTest, describingTwiceKeepsForeignKeys)
{
    const ApduDecodeCase& row = GetParam();
    auto frame = row.make(row.bytes.data(), row.bytes.size(), true);
    PropertyCollection properties;
    properties.setProperty("other.key", 7);
    frame->toProperties(properties);
    // A copy taken before the second call, so that call has something unchanged to be compared
    // with.
    const PropertyCollection first(properties);
    frame->toProperties(properties);
    EXPECT_EQ(keysOf(first), keysOf(properties));
    EXPECT_EQ(first.toString(), properties.toString());
    EXPECT_EQ(7, properties.getProperty("other.key").convert<int>());
}

TEST_P(ApduClassTest, refusesOneByteBelowMinimum)
{
    const ApduClassCase& row = GetParam();
    // A minimum of 0 would make the subtraction below wrap around to 4294967295 bytes.
    ASSERT_GT(row.minimumLength, 0u);
    const std::vector<uint8_t> data = pattern(row.minimumLength - 1);
    for (bool attach : {true, false})
    {
        try
        {
            row.make(data.data(), data.size(), attach);
            ADD_FAILURE() << row.className << " accepted " << data.size() << " bytes";
        }
        catch (const frame::BufferTooSmallException& e)
        {
            EXPECT_EQ(0x7002, e.code());
        }
    }
}

TEST_P(ApduClassTest, describesEveryFieldAtExactlyTheMinimum)
{
    const ApduClassCase& row = GetParam();
    const std::vector<uint8_t> data = pattern(row.minimumLength);
    auto frame = row.make(data.data(), data.size(), true);
    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ(expectedKeys(row.fields), keysOf(properties));
    for (const ApduFieldExtent& field : row.fields)
    {
        const Poco::Dynamic::Var value = properties.getProperty(field.key);
        EXPECT_FALSE(isUnreadable(value)) << field.key;
        // A run that starts right at the minimum is empty but still readable. With a minimum of 6
        // and a run from byte 6, the value must be an empty byte vector, not the mark for a lost
        // field.
        if (field.run)
            expectSameValue(value, bytes(std::vector<uint8_t>(data.begin() + field.needs, data.end())), field.key);
    }
}

TEST_P(ApduClassTest, shortenedFrameMarksExactlyTheLostFields)
{
    const ApduClassCase& row = GetParam();
    const std::vector<uint8_t>& data = row.beforeInitialize;
    auto frame = row.make(data.data(), data.size(), false);
    // Described at full length first, as the reference for the fields that survive shortening.
    PropertyCollection full;
    frame->toProperties(full);
    for (uint32_t size = 0; size < data.size(); ++size)
    {
        // The one frame is reused with growing sizes, so this also relies on setSize keeping the
        // bytes beyond the current end.
        frame->setSize(size);
        PropertyCollection properties;
        frame->toProperties(properties);
        expectFixedKeys(properties, row.className, data.data(), size);
        for (const ApduFieldExtent& field : row.fields)
        {
            const Poco::Dynamic::Var value = properties.getProperty(field.key);
            // A field that needs 3 bytes is lost at size 2 and back at size 3 with its full value.
            // A run from byte 6 is lost at size 5, empty at size 6 and holds one byte at size 7.
            if (field.needs > size)
                EXPECT_TRUE(isUnreadable(value)) << field.key << " at " << size << " bytes";
            else if (field.run)
                expectSameValue(value, bytes(std::vector<uint8_t>(data.begin() + field.needs, data.begin() + size)),
                    field.key);
            else
                expectSameValue(value, full.getProperty(field.key), field.key);
        }
    }
}

TEST_P(ApduClassTest, initializeWritesApciAndDefaults)
{
    const ApduClassCase& row = GetParam();
    ASSERT_EQ(row.beforeInitialize.size(), row.afterInitialize.size());
    auto frame = row.make(row.beforeInitialize.data(), row.beforeInitialize.size(), false);
    frame->initialize();
    EXPECT_EQ(row.afterInitialize, frame->getVector());
    // The second call starts from bytes that are already initialised and must leave them alone.
    frame->initialize();
    EXPECT_EQ(row.afterInitialize, frame->getVector());
}

TEST_P(ApduClassTest, initializeOnShortenedFrameThrowsAndKeepsEarlierWrites)
{
    const ApduClassCase& row = GetParam();
    const std::vector<uint8_t>& before = row.beforeInitialize;
    // One past the last byte that initialize changes or is known to write.
    uint32_t written = 2;
    // Comparing before with after can't reveal a byte that is rewritten with its old value, hence
    // the floor of 2 for the APCI bytes. If byte 5 is the last to differ, written becomes 6 and
    // sizes 0 to 5 must all throw.
    for (uint32_t i = 0; i < before.size(); ++i)
        if (before[i] != row.afterInitialize[i])
            written = std::max(written, i + 1);
    for (uint32_t size = 0; size < written; ++size)
    {
        // A new frame for each size, because the failed initialize leaves its partial writes
        // behind.
        auto frame = row.make(before.data(), before.size(), false);
        frame->setSize(size);
        EXPECT_THROW(frame->initialize(), frame::OutOfBoundsException) << "at " << size << " bytes";
        // The full size is restored so that the bytes past the shortened end can be read and shown
        // to be untouched.
        frame->setSize(static_cast<uint32_t>(before.size()));
        // At size 3, bytes 0 to 2 must hold their initialised values and the rest their old ones.
        for (uint32_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(i < size ? row.afterInitialize[i] : before[i], frame->getByte(i)) << "byte " << i;
    }
}

TEST_P(ApduClassTest, viewSeesCallerChangesCopyDoesNot)
{
    const ApduClassCase& row = GetParam();
    std::vector<uint8_t> data = row.beforeInitialize;
    auto view = row.make(data.data(), data.size(), true);
    auto copy = row.make(data.data(), data.size(), false);
    const std::vector<uint8_t> original = data;
    // Inverting all bits changes every byte, so no position can match the original by chance.
    for (auto& byte : data)
        byte ^= 0xFF;
    PropertyCollection seen;
    view->toProperties(seen);
    PropertyCollection kept;
    copy->toProperties(kept);
    expectSameValue(seen.getProperty("frame.data"), bytes(data), "frame.data");
    expectSameValue(kept.getProperty("frame.data"), bytes(original), "frame.data");
    // Whether a field is readable depends on the frame's length, not on its content, so the
    // inverted bytes must not mark any field as lost.
    for (const ApduFieldExtent& field : row.fields)
        EXPECT_FALSE(isUnreadable(seen.getProperty(field.key))) << field.key;
}

} // namespace test
} // namespace lumora
