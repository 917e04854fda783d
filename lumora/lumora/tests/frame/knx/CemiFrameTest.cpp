/*
 * Checks the free functions that take a raw cEMI message, choose a frame class from its message
 * code and then validate or describe it. For some property confirmations the element count also
 * affects the choice. Further tests cover the described fields, the minimum lengths of the
 * management classes and the defaults they write. Failures show up in two ways: validation returns
 * false for many short frames, while an empty buffer and the describing path throw.
 */
#include "frame/knx/CemiFrame.h"
#include "frame/knx/GenericMPropNegative.h"
#include "frame/knx/GenericMPropWithData.h"
#include "frame/knx/GenericMPropWithoutData.h"
#include "frame/knx/MFuncPropCon.h"
#include "frame/knx/MFuncPropReq.h"
#include "support/PrintedName.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::utility::PropertyCollection;
namespace knx = lumora::frame::knx;

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer is a view of the argument, which is enough because the properties are complete before
// the call returns. An exception passes through and discards the collection.
PropertyCollection describe(const Bytes& bytes)
{
    PropertyCollection properties;
    knx::cemiToProperties(properties, Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    return properties;
}

bool valid(const Bytes& bytes)
{
    return knx::isValidCemiFrame(Buffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
}

// Validity and frame class are separate expectations: the four-byte 0x94 row is invalid but is
// still described as "Transport".
struct EntryCase
{
    Bytes bytes;
    bool valid;
    std::string frameName; // empty: no frame class
};

// Rows of one class and length print the same text, such as the two Transport-independent
// three-byte "Busmonitor" rows for 0x2B and 0x10.
void PrintTo(const EntryCase& row, std::ostream* out)
{
    *out << (row.frameName.empty() ? "no frame" : row.frameName) << " over " << row.bytes.size() << " bytes";
}

class CemiEntryPoints : public ::testing::TestWithParam<EntryCase>
{
};

} // namespace

TEST_P(CemiEntryPoints, choosesTheFrameClassByMessageCode)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(c.valid, valid(c.bytes));
    PropertyCollection properties = describe(c.bytes);
    EXPECT_EQ("knx", properties.getPropertyString("frame.protocol"));
    // For a code without a frame class the whole key list is compared, so one extra property fails
    // the test. Byte 0 is enough here, as the one-byte 0xF1 row shows.
    if (c.frameName.empty())
    {
        std::vector<std::string> keys;
        properties.getKeys(keys);
        EXPECT_EQ((std::vector<std::string>{"frame.protocol", "message_code"}), keys);
        EXPECT_EQ(c.bytes[0], properties.getAs<int>("message_code"));
    }
    else
    {
        EXPECT_EQ(c.frameName, properties.getPropertyString("frame.name"));
    }
}

// The high four bits of byte 5 are the element count. For 0xFB and 0xF5 a count of 0 selects
// GenericMPropNegative, which reads an error code from byte 7. With 0x10 the count is 1, so 0xFB
// becomes GenericMPropWithData and 0xF5 GenericMPropWithoutData.
INSTANTIATE_TEST_SUITE_P(MessageCodes, CemiEntryPoints,
    ::testing::Values(EntryCase{{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x01, 0x00, 0x80}, true, "LPDU"},
        EntryCase{{0x11, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x00, 0x00}, true, "LPDU"},
        EntryCase{{0x2E, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x01, 0x00, 0x00}, true, "LPDU"},
        EntryCase{{0x2B, 0x00, 0xCC}, true, "Busmonitor"}, EntryCase{{0x10, 0x00, 0xF0}, true, "Busmonitor"},
        EntryCase{{0x2D, 0x00, 0x47}, true, "Busmonitor"}, EntryCase{{0x2F, 0x00, 0xCC}, true, "Busmonitor"},
        EntryCase{{0x41, 0x00, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x80}, true, "Transport"},
        EntryCase{{0x94, 0x00, 0, 0}, false, "Transport"},
        EntryCase{{0xFC, 0x00, 0x00, 0x01, 0x01, 0x10, 0x01}, true, "GenericMPropWithoutData"},
        EntryCase{{0xF6, 0x00, 0x00, 0x01, 0x01, 0x10, 0x01, 0x05}, true, "GenericMPropWithData"},
        EntryCase{{0xF7, 0x00, 0x00, 0x01, 0x01, 0x10, 0x01}, true, "GenericMPropWithData"},
        EntryCase{{0xFB, 0x00, 0x00, 0x01, 0x38, 0x10, 0x01}, true, "GenericMPropWithData"},
        EntryCase{{0xFB, 0x00, 0x00, 0x01, 0x38, 0x00, 0x01, 0x07}, true, "GenericMPropNegative"},
        EntryCase{{0xF5, 0x00, 0x00, 0x01, 0x38, 0x10, 0x01}, true, "GenericMPropWithoutData"},
        EntryCase{{0xF5, 0x00, 0x00, 0x01, 0x38, 0x00, 0x01, 0x02}, true, "GenericMPropNegative"},
        EntryCase{{0xF8, 0x00, 0x06, 0x01, 0x9B, 0x01, 0x02}, true, "MFuncPropReq"},
        EntryCase{{0xF9, 0x00, 0x06, 0x01, 0x9B}, true, "MFuncPropReq"},
        EntryCase{{0xFA, 0x00, 0x06, 0x01, 0x9B, 0x00}, true, "MFuncPropCon"},
        EntryCase{{0x13, 0x00}, false, ""}, EntryCase{{0xF1}, false, ""}, EntryCase{{0xF0}, false, ""}),
    lumora::test::PrintedName());

// 0xF0 alone is described as "knx" with a message code in the table above. With these three bytes
// after it, the protocol name changes and is the sole key, and the frame still does not count as a
// valid cEMI frame.
TEST(CemiFrameTest, objectServerFramesAreLeftToTheirDescriber)
{
    PropertyCollection properties = describe({0xF0, 0x06, 0x00, 0x01});
    std::vector<std::string> keys;
    properties.getKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"frame.protocol"}), keys);
    EXPECT_EQ("zebo", properties.getPropertyString("frame.protocol"));
    EXPECT_FALSE(valid({0xF0, 0x06, 0x00, 0x01}));
}

TEST(CemiFrameTest, shortAndEmptyFramesRaiseFrameExceptions)
{
    // Property frames need seven bytes: code, two for the object type, instance, property id and
    // two for count and start index. With six, the class is refused before any key is written, so
    // even "frame.protocol" is missing.
    const Bytes sixBytes = {0xFC, 0x00, 0x00, 0x01, 0x01, 0x10};
    EXPECT_FALSE(valid(sixBytes));
    PropertyCollection properties;
    EXPECT_THROW(knx::cemiToProperties(properties, Buffer(sixBytes)), BufferTooSmallException);
    EXPECT_FALSE(properties.hasProperty("frame.protocol"));
    // a negative confirmation needs its error byte
    EXPECT_THROW(describe({0xFB, 0x00, 0x00, 0x01, 0x38, 0x00, 0x01}), BufferTooSmallException);
    // The function property minimums differ by one: a request needs five bytes, while a
    // confirmation needs a sixth for its return code.
    EXPECT_FALSE(valid({0xF8, 0x00, 0x06, 0x01}));
    EXPECT_FALSE(valid({0xFA, 0x00, 0x06, 0x01, 0x9B}));
    // An empty buffer has no message code to choose by, so validation throws here instead of
    // returning false.
    EXPECT_THROW(knx::isValidCemiFrame(Buffer()), OutOfBoundsException);
    EXPECT_THROW(describe({}), OutOfBoundsException);
    // what a frame class lets out passes on
    EXPECT_FALSE(valid({0x2E, 0x00, 0xBC}));
    PropertyCollection shortLData;
    EXPECT_THROW(knx::cemiToProperties(shortLData, Buffer(Bytes{0x2E, 0x00, 0xBC})), OutOfBoundsException);
    EXPECT_FALSE(shortLData.hasProperty("frame.data"));
}

TEST(CemiFrameTest, propertyFramesDescribeTheirFields)
{
    PropertyCollection read = describe({0xFC, 0x00, 0x00, 0x01, 0x01, 0x10, 0x01});
    EXPECT_EQ(252, read.getAs<int>("message_code"));
    EXPECT_EQ(0, read.getAs<int>("interface_object_type"));
    EXPECT_EQ(1, read.getAs<int>("object_instance"));
    EXPECT_EQ(1, read.getAs<int>("property_id"));
    EXPECT_EQ(1, read.getAs<int>("nr_of_elem"));
    EXPECT_EQ(1, read.getAs<int>("start_index"));

    // Multi-byte fields are big-endian: 0x01 0x0B is 267. In 0x2F 0xFF the top four bits give
    // count 2 and the other twelve give start index 4095, the largest that fits.
    PropertyCollection wide = describe({0xFC, 0x01, 0x0B, 0x01, 0x01, 0x2F, 0xFF});
    EXPECT_EQ(267, wide.getAs<int>("interface_object_type"));
    EXPECT_EQ(2, wide.getAs<int>("nr_of_elem"));
    EXPECT_EQ(4095, wide.getAs<int>("start_index"));

    PropertyCollection negative = describe({0xFB, 0x00, 0x00, 0x01, 0x38, 0x00, 0x01, 0x07});
    EXPECT_EQ(0, negative.getAs<int>("nr_of_elem"));
    EXPECT_EQ(1, negative.getAs<int>("start_index"));
    EXPECT_EQ(7, negative.getAs<int>("error"));

    // A frame that ends right after the start index has empty data and raises no exception.
    PropertyCollection empty = describe({0xFB, 0x00, 0x00, 0x01, 0x38, 0x10, 0x01});
    EXPECT_TRUE(empty.getProperty("data").extract<Bytes>().empty());
    PropertyCollection data = describe({0xF6, 0x00, 0x00, 0x01, 0x38, 0x10, 0x01, 0xAA, 0xBB});
    EXPECT_EQ((Bytes{0xAA, 0xBB}), data.getProperty("data").extract<Bytes>());
}

// Byte 5 has two roles: in a confirmation it is the return code and data starts at byte 6, while
// in a request data starts at byte 5 itself.
TEST(CemiFrameTest, functionPropertyFramesDescribeTheirFields)
{
    PropertyCollection confirm = describe({0xFA, 0x00, 0x06, 0x01, 0x9B, 0x03});
    EXPECT_EQ(3, confirm.getAs<int>("return_code"));
    EXPECT_TRUE(confirm.getProperty("data").extract<Bytes>().empty());
    PropertyCollection request = describe({0xF8, 0x00, 0x06, 0x01, 0x9B, 0x01, 0x02, 0x03});
    EXPECT_EQ((Bytes{0x01, 0x02, 0x03}), request.getProperty("data").extract<Bytes>());
    EXPECT_EQ(6, request.getAs<int>("interface_object_type"));
    PropertyCollection stateRead = describe({0xF9, 0x00, 0x06, 0x01, 0x9B});
    EXPECT_TRUE(stateRead.getProperty("data").extract<Bytes>().empty());
}

TEST(CemiFrameTest, managementClassesCheckTheirMinimumAndInitialize)
{
    // Filling with 0xFF makes it visible which bytes initialize() writes and which it leaves
    // alone.
    Bytes seven(7, 0xFF);
    Bytes five(5, 0xFF);
    EXPECT_THROW(knx::GenericMPropNegative(seven.data(), 7, true), BufferTooSmallException);
    EXPECT_THROW(knx::MFuncPropCon(five.data(), 5, true), BufferTooSmallException);
    // The length argument counts, not the vector size: four of the five bytes are passed, one
    // below the minimum.
    EXPECT_THROW(knx::MFuncPropReq(five.data(), 4, true), BufferTooSmallException);

    knx::GenericMPropWithData property(seven.data(), 7, true);
    EXPECT_TRUE(property.isValid());
    property.initialize();
    // The frame is a view, so the defaults land in the vector. The message code is cleared, the
    // instance becomes 1, and 0x10 0x01 sets count 1 and start index 1. Object type and property
    // id keep 0xFF, so a caller has to set them and the message code.
    EXPECT_EQ((Bytes{0x00, 0xFF, 0xFF, 0x01, 0xFF, 0x10, 0x01}), seven);
    EXPECT_EQ(1, property.getNumberOfElements());

    knx::MFuncPropReq function(five.data(), 5, true);
    function.initialize();
    // A function property request has no count or start index, so just the message code and the
    // instance change.
    EXPECT_EQ((Bytes{0x00, 0xFF, 0xFF, 0x01, 0xFF}), five);
}
