/*
 * Checks that values written through DescriptionWriter end up in a PropertyCollection as its own
 * setProperty would store them. One test records the keys that reach an overridden
 * setPropertyImpl; the other fills two collections by the two routes and compares them.
 */
#include "utility/DescriptionWriter.h"

#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumora::utility::DescriptionWriter;
using lumora::utility::PropertyCollection;

namespace {

std::vector<std::string> keysOf(const PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    return keys;
}

// Notes each key in call order, then forwards to the base class, so the stored values can still be
// read back.
class RecordingCollection : public PropertyCollection
{
public:
    std::vector<std::string> written;

protected:
    void setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value) override
    {
        written.push_back(key);
        PropertyCollection::setPropertyImpl(key, value);
    }
};

TEST(DescriptionWriterTest, subclassWritesGoThroughTheirSetPropertyImpl)
{
    RecordingCollection properties;
    DescriptionWriter::setText(properties, "frame.protocol", "knx");
    // A null pointer with length 0 must still store a property holding an empty byte vector;
    // extract throws if the stored type is a different one.
    DescriptionWriter::setBytes(properties, "frame.data", nullptr, 0);
    DescriptionWriter::setValue(properties, "frame.size", 0u);
    EXPECT_EQ((std::vector<std::string>{"frame.protocol", "frame.data", "frame.size"}), properties.written);
    EXPECT_TRUE(properties.getProperty("frame.data").extract<std::vector<uint8_t>>().empty());
}

TEST(DescriptionWriterTest, writesTheTypesSetPropertyWould)
{
    PropertyCollection written;
    PropertyCollection set;
    const std::vector<uint8_t> bytes{0x29, 0x00};
    DescriptionWriter::setValue(written, "bytes", bytes);
    DescriptionWriter::setValue(written, "text", std::string("LPDU"));
    // The cast matters: a plain 41 would be an int and leave the byte type untested.
    DescriptionWriter::setValue(written, "byte", static_cast<uint8_t>(41));
    DescriptionWriter::setValue(written, "flag", true);
    DescriptionWriter::setValue(written, "signed", -1);
    set.setProperty("bytes", bytes);
    set.setProperty("text", std::string("LPDU"));
    set.setProperty("byte", static_cast<uint8_t>(41));
    set.setProperty("flag", true);
    set.setProperty("signed", -1);
    for (const std::string& key : keysOf(set))
    {
        // Types are compared apart from the text, because values of different types can convert to
        // the same text.
        EXPECT_TRUE(written.getProperty(key).type() == set.getProperty(key).type()) << key;
        EXPECT_EQ(set.getProperty(key).convert<std::string>(), written.getProperty(key).convert<std::string>());
    }
    EXPECT_EQ(set.toString(), written.toString());
}

} // namespace
