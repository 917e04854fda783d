// The FT1.2, USB HID and object-server frame classes write exactly the fields
// that their family's catalogue lists for them.

#include "frame/ft12/AckFrame.h"
#include "frame/ft12/FixedLengthFrame.h"
#include "frame/ft12/Ft12FieldCatalogue.h"
#include "frame/ft12/VariableLengthFrame.h"
#include "frame/usb/HIDReportFrame.h"
#include "frame/usb/HIDReportFramePartial.h"
#include "frame/usb/HIDReportFrameStart.h"
#include "frame/usb/UsbFieldCatalogue.h"
#include "frame/zebo/DatapointDescriptionItem.h"
#include "frame/zebo/DatapointValueItem.h"
#include "frame/zebo/DescriptionStringItem.h"
#include "frame/zebo/ServerItem.h"
#include "frame/zebo/SetDatapointValueItem.h"
#include "frame/zebo/ZeboFieldCatalogue.h"
#include "frame/zebo/ZeboService.h"
#include "frame/zebo/ZeboServiceTCP.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace f = lumora::frame;

namespace {

using FrameMaker = std::unique_ptr<f::AbstractProtocolFrame> (*)(const uint8_t*, std::size_t, bool);

// Gives each frame class a factory of the same signature, so that a plain function pointer in the
// table can select the class. The returned pointer is converted to the base type here.
template <class Frame>
std::unique_ptr<f::AbstractProtocolFrame> make(const uint8_t* data, std::size_t size, bool attach)
{
    return std::make_unique<Frame>(data, size, attach);
}

struct TransportClass
{
    // Used three times: as the expected frame.name, as the key into the family's catalogue and as
    // the suffix of the test name, which limits it to letters, digits and underscores.
    std::string name;
    FrameMaker make;
    // Must come from the same family as the class; another family's catalogue answers an unknown
    // name with an empty list.
    std::vector<std::string> (*fieldNames)(const std::string&);
    std::vector<uint8_t> bytes;
};

void PrintTo(const TransportClass& row, std::ostream* out)
{
    *out << row.name;
}

// One report serves all three USB classes, because the test builds the class named in the row
// directly and no detection chooses between them.
std::vector<uint8_t> report()
{
    std::vector<uint8_t> bytes(64, 0);
    bytes[0] = 0x01; // report id
    bytes[1] = 0x13; // sequence 1, packet type 3
    bytes[2] = 0x08; // data length
    return bytes;
}

std::vector<TransportClass> transportClasses()
{
    // Only property keys are compared later, so the object server classes can share the same
    // filler bytes.
    const std::vector<uint8_t> items(20, 0x01);
    return {
        {"AckFrame", make<f::ft12::AckFrame>, f::ft12::getFieldNames, {0xE5}},
        {"FixedLengthFrame", make<f::ft12::FixedLengthFrame>, f::ft12::getFieldNames, {0x10, 0x40, 0x40, 0x16}},
        {"VariableLengthFrame", make<f::ft12::VariableLengthFrame>, f::ft12::getFieldNames,
            {0x68, 0x03, 0x03, 0x68, 0x73, 0x01, 0x02, 0x76, 0x16}},
        {"HIDReportFrame", make<f::usb::HIDReportFrame>, f::usb::getFieldNames, report()},
        {"HIDReportFramePartial", make<f::usb::HIDReportFramePartial>, f::usb::getFieldNames, report()},
        {"HIDReportFrameStart", make<f::usb::HIDReportFrameStart>, f::usb::getFieldNames, report()},
        {"ZeboService", make<f::zebo::ZeboService>, f::zebo::getFieldNames, items},
        {"ZeboServiceTCP", make<f::zebo::ZeboServiceTCP>, f::zebo::getFieldNames, items},
        {"DatapointDescriptionItem", make<f::zebo::DatapointDescriptionItem>, f::zebo::getFieldNames, items},
        {"DatapointValueItem", make<f::zebo::DatapointValueItem>, f::zebo::getFieldNames, items},
        {"DescriptionStringItem", make<f::zebo::DescriptionStringItem>, f::zebo::getFieldNames, items},
        {"ServerItem", make<f::zebo::ServerItem>, f::zebo::getFieldNames, items},
        {"SetDatapointValueItem", make<f::zebo::SetDatapointValueItem>, f::zebo::getFieldNames, items},
    };
}

} // namespace

class TransportCatalogueClassTest : public testing::TestWithParam<TransportClass>
{
};

// Works in both directions: a key that is written but not listed fails, and so does a listed field
// that is never written.
TEST_P(TransportCatalogueClassTest, catalogueListsExactlyTheKeysTheClassWrites)
{
    const TransportClass& frameClass = GetParam();
    // The bytes belong to the test parameter, which outlives the frame, so attaching to them is
    // fine here.
    const auto frame = frameClass.make(frameClass.bytes.data(), frameClass.bytes.size(), true);
    lumora::utility::PropertyCollection properties;
    frame->toProperties(properties);
    EXPECT_EQ(frameClass.name, properties.getProperty("frame.name").convert<std::string>());
    std::vector<std::string> keys;
    properties.getKeys(keys);
    std::set<std::string> written;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The "frame." keys are general properties that the catalogues do not list.
    for (const std::string& key : keys)
        if (key.rfind("frame.", 0) != 0)
            written.insert(key);
    const std::vector<std::string> listed = frameClass.fieldNames(frameClass.name);
    // Sets drop the order, so this test says nothing about the sequence of the fields.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), written);
}

INSTANTIATE_TEST_SUITE_P(FrameClasses, TransportCatalogueClassTest, testing::ValuesIn(transportClasses()),
    [](const testing::TestParamInfo<TransportClass>& info) { return info.param.name; });
