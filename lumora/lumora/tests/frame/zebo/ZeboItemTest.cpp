// The five object-server item classes share one pattern: a minimum size,
// guarded fields, a trailing byte vector up to the end of the item's bytes.
#include "frame/zebo/DatapointDescriptionItem.h"
#include "frame/zebo/DatapointValueItem.h"
#include "frame/zebo/DescriptionStringItem.h"
#include "frame/zebo/ServerItem.h"
#include "frame/zebo/SetDatapointValueItem.h"
#include "support/FrameDescriptionChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumora::frame::zebo;
using lumora::frame::AbstractProtocolFrame;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;
using lumora::test::hexBytes;
using lumora::test::propertyAs;
using lumora::test::propertyBytes;
using lumora::utility::PropertyCollection;

namespace {

using Maker = std::function<std::unique_ptr<AbstractProtocolFrame>(const std::vector<uint8_t>&)>;

// Hides the concrete item class behind one function type so that the rows of the table can share a
// test body. The item works on the bytes of the vector passed in, so that vector has to outlive
// it.
template <typename Item>
Maker maker()
{
    return [](const std::vector<uint8_t>& bytes) {
        return std::unique_ptr<AbstractProtocolFrame>(new Item(bytes.data(), bytes.size(), true));
    };
}

struct ItemCase
{
    const char* name;
    Maker make;
    // Size of the fixed fields in bytes, for example 2 + 1 + 1 = 4 for id, state and length. It
    // must be at least 1, as the test cuts one byte off it.
    uint32_t minimum;
    const char* bytes;
    /// key -> expected value (numbers as unsigned, vectors as hex text).
    std::vector<std::pair<std::string, std::string>> fields;
};

void PrintTo(const ItemCase& row, std::ostream* out)
{
    *out << row.name;
}

// A byte vector needs its own formatting before it can be compared as text. The brackets keep an
// empty vector visible as "[]".
std::string describeValue(const Poco::Dynamic::Var& value)
{
    if (value.type() == typeid(std::vector<uint8_t>))
        return "[" + lumora::utility::toHexString(value.extract<std::vector<uint8_t>>()) + "]";
    return value.convert<std::string>();
}

class ZeboItemTest : public ::testing::TestWithParam<ItemCase>
{
};

} // namespace

TEST_P(ZeboItemTest, refusesBelowMinimumAndDescribesFields)
{
    const ItemCase& item = GetParam();
    std::vector<uint8_t> bytes = hexBytes(item.bytes);
    // Takes the longest prefix that must still be refused, one byte below the minimum.
    std::vector<uint8_t> tooShort(bytes.begin(), bytes.begin() + (item.minimum - 1));
    EXPECT_THROW(item.make(tooShort), BufferTooSmallException);

    std::unique_ptr<AbstractProtocolFrame> frame = item.make(bytes);
    EXPECT_TRUE(frame->isValid());
    frame->initialize();
    // For the items, initialize() has no fixed codes to write and must leave the bytes alone,
    // unlike that of the service frames.
    EXPECT_EQ(hexBytes(item.bytes), bytes);

    PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ("zebo", propertyAs<std::string>(properties, "frame.protocol"));
    EXPECT_EQ(item.name, propertyAs<std::string>(properties, "frame.name"));
    EXPECT_EQ(bytes, propertyBytes(properties, "frame.data"));
    std::vector<std::string> keys = lumora::test::propertyKeys(properties);
    // The 4 stands for the frame.* properties that come with the fields, such as protocol, name,
    // data and size. Comparing the total also catches a property that the row does not list.
    EXPECT_EQ(item.fields.size() + 4, keys.size());
    for (const auto& field : item.fields)
        EXPECT_EQ(field.second, describeValue(properties.getProperty(field.first))) << field.first;
}

// The spare EE in the first row belongs to no field and shows up in frame.data alone. In the third
// row the length says 2 but the value has four bytes: an item takes everything up to its end and
// does not apply its own length field. Id 01 00 gives 256, which fixes the byte order.
INSTANTIATE_TEST_SUITE_P(Items, ZeboItemTest,
    ::testing::Values(
        ItemCase{"DatapointDescriptionItem", maker<DatapointDescriptionItem>(), 5, "00 07 03 14 09 EE",
            {{"id", "7"}, {"value_type", "3"}, {"config_flags", "20"}, {"dpt", "9"}}},
        ItemCase{"DatapointValueItem", maker<DatapointValueItem>(), 4, "00 07 01 00",
            {{"id", "7"}, {"state", "1"}, {"length", "0"}, {"value", "[]"}}},
        ItemCase{"DatapointValueItem", maker<DatapointValueItem>(), 4, "00 07 01 02 AA BB 00 08",
            {{"id", "7"}, {"state", "1"}, {"length", "2"}, {"value", "[AA BB 00 08]"}}},
        ItemCase{"DescriptionStringItem", maker<DescriptionStringItem>(), 2, "00 03 41 42 43",
            {{"string_length", "3"}, {"description", "[41 42 43]"}}},
        ItemCase{"ServerItem", maker<ServerItem>(), 3, "00 0A 00",
            {{"id", "10"}, {"data_length", "0"}, {"data", "[]"}}},
        ItemCase{"SetDatapointValueItem", maker<SetDatapointValueItem>(), 4, "01 00 03 01 55",
            {{"id", "256"}, {"command", "3"}, {"length", "1"}, {"value", "[55]"}}}),
    [](const ::testing::TestParamInfo<ItemCase>& info) {
        // Test names must be unique, and DatapointValueItem has two rows, so the index is
        // appended: DatapointValueItem1 and DatapointValueItem2.
        return std::string(info.param.name) + std::to_string(info.index);
    });

TEST(ZeboItemCutTest, itemCutToItsLengthDescribesOnlyItsValue)
{
    std::vector<uint8_t> body = hexBytes("00 07 01 02 AA BB 00 08");
    DatapointValueItem item(body.data(), body.size(), true);
    // Cutting is the caller's job: 4 fixed bytes plus length 2 give 6, which drops the trailing 00
    // 08 from the value. Without this step the value would run into whatever follows the item.
    item.setSize(4 + item.getLength());
    PropertyCollection properties;
    item.toProperties(properties);
    EXPECT_EQ(hexBytes("AA BB"), propertyBytes(properties, "value"));
    EXPECT_EQ(6u, propertyAs<uint32_t>(properties, "frame.size"));
    // Nine is more than the eight bytes the item was built on.
    EXPECT_THROW(item.setSize(9), OutOfBoundsException);
}

TEST(ZeboItemCutTest, readersViewTheItemBytes)
{
    std::vector<uint8_t> text = hexBytes("00 03 41 42 43");
    DescriptionStringItem description(text.data(), text.size(), true);
    EXPECT_EQ(3, description.getStringLength());
    // The same address, not just equal bytes, shows that the description is a view into the
    // vector. It is valid only as long as that storage is.
    EXPECT_EQ(text.data() + 2, description.getDescription().getData());
    EXPECT_EQ(3u, description.getDescription().size());

    std::vector<uint8_t> server = hexBytes("00 14 02 11 01");
    ServerItem serverItem(server.data(), server.size(), true);
    EXPECT_EQ(20, serverItem.getId());
    EXPECT_EQ(2, serverItem.getDataLength());

    std::vector<uint8_t> dp = hexBytes("00 01 07 C4 20");
    DatapointDescriptionItem descriptionItem(dp.data(), dp.size(), true);
    EXPECT_EQ(7, descriptionItem.getValueType());
    EXPECT_EQ(32, descriptionItem.getDpt());

    std::vector<uint8_t> set = hexBytes("00 01 05 00");
    SetDatapointValueItem setItem(set.data(), set.size(), true);
    EXPECT_EQ(5, setItem.getCommand());
    EXPECT_EQ(0, setItem.getLength());
}
