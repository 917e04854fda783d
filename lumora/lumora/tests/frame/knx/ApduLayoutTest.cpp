/*
 * Checks what happens when storing a property fails while an APDU is described, and in which order
 * the keys are written. A handler on the collection's change signal throws for a chosen key. A
 * field whose store fails is written again as unreadable, whereas a failure of that second store,
 * or of a fixed frame key, leaves toProperties as an exception.
 */
#include "frame/knx/ApduLayout.h"
#include "frame/knx/PropertyValueFrames.h"
#include "frame/knx/RestartFrames.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumora::frame::knx;
using lumora::utility::PropertyCollection;

namespace {

// Object index 1 and property id 0x0E, then 10 01 with the element count 1 in the high four bits
// and start index 1 in the low twelve, then the data 12 34.
const std::vector<uint8_t> response{0x43, 0xD6, 0x01, 0x0E, 0x10, 0x01, 0x12, 0x34};

/// Makes the collection's change signal throw for one key, unless the value is "---".
void failOn(PropertyCollection& properties, const std::string& failingKey, bool alsoUnreadable = false)
{
    // The key is captured by copy because the handler outlives this call, and with it the
    // temporary string made from the caller's literal.
    properties.propertyChangedSignal.connect([failingKey, alsoUnreadable](const std::string& key,
                                                 const Poco::Dynamic::Var& value) {
        if (key != failingKey)
            return;
        // The type is tested first because extract throws on a type mismatch.
        if (!alsoUnreadable && value.type() == typeid(std::string) && value.extract<std::string>() == "---")
            return;
        throw std::runtime_error("store refused");
    });
}

} // namespace

TEST(ApduLayoutTest, failedStoreOfAFieldGivesUnreadableAndTheNextFieldsFollow)
{
    PropertyValueResponse frame(response.data(), response.size(), true);
    PropertyCollection properties;
    failOn(properties, "property_id");
    frame.toProperties(properties);
    EXPECT_EQ("---", properties.getPropertyString("property_id"));
    EXPECT_EQ(1, properties.getProperty("object_index").convert<int>());
    EXPECT_EQ(1, properties.getProperty("nr_of_elem").convert<int>());
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34}), properties.getProperty("data").extract<std::vector<uint8_t>>());
}

TEST(ApduLayoutTest, failedStoreOfUnreadableLeavesTheDescription)
{
    PropertyValueResponse frame(response.data(), response.size(), true);
    PropertyCollection properties;
    failOn(properties, "nr_of_elem", true);
    EXPECT_THROW(frame.toProperties(properties), std::runtime_error);
    // property_id comes before nr_of_elem and start_index after it, so the keys present show where
    // the description stopped.
    EXPECT_TRUE(properties.hasProperty("property_id"));
    EXPECT_FALSE(properties.hasProperty("start_index"));
}

TEST(ApduLayoutTest, fixedKeysAreNotGuarded)
{
    PropertyValueResponse frame(response.data(), response.size(), true);
    PropertyCollection properties;
    failOn(properties, "frame.name");
    EXPECT_THROW(frame.toProperties(properties), std::runtime_error);
    EXPECT_TRUE(properties.hasProperty("frame.protocol"));
    EXPECT_FALSE(properties.hasProperty("apci"));
}

TEST(ApduLayoutTest, enumerationFollowsItsFieldBeforeTheNextField)
{
    const std::vector<uint8_t> bytes{0x03, 0x81, 0x02, 0x05};
    RestartType1 frame(bytes.data(), bytes.size(), true);
    PropertyCollection properties;
    size_t attributesWhenChannelWritten = 0;
    bool eraseCodeSeen = false;
    // The handler runs while toProperties is writing, so the attributes it sees at a key are those
    // written before it: none at erase_code, 15 at channel_number.
    properties.propertyChangedSignal.connect([&](const std::string& key, const Poco::Dynamic::Var&) {
        if (key == "erase_code")
            eraseCodeSeen = properties.getAttributes().empty();
        if (key == "channel_number")
            attributesWhenChannelWritten = properties.getAttributes().size();
    });
    frame.toProperties(properties);
    EXPECT_TRUE(eraseCodeSeen);
    EXPECT_EQ(15u, attributesWhenChannelWritten);
}

TEST(ApduLayoutTest, constructorRefusesWithCodeAndName)
{
    try
    {
        // Five bytes end in the middle of the two bytes that hold element count and start index.
        PropertyValueResponse frame(response.data(), 5, false);
        FAIL();
    }
    catch (const lumora::frame::BufferTooSmallException& e)
    {
        EXPECT_EQ(0x7002, e.code());
        EXPECT_STREQ("Buffer size mismatch", e.name());
    }
}
