/*
 * Property value frames are checked in two ways. The tables run complete frames through the shared
 * decode and class suites, covering packed fields, optional data and the defaults of initialize. A
 * separate test then shrinks a response after construction and looks at the properties by hand, to
 * show what a reader gets when fields no longer fit. The extents in the lists predict that
 * outcome: a field is described as long as the frame has at least that many bytes.
 */
#include "frame/knx/PropertyValueFrames.h"
#include "support/ApduFrameTestSuite.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Bytes 4-5 hold a four-bit element count and a twelve-bit start index: 0x10, 0x01 gives 1 and 1,
// and 0xFF, 0xFF gives the largest values, 15 and 4095. Byte 0 lends its low two bits to "apci",
// so 0x43, 0xD6 is 0x3D6.
const ApduDecodeCase decodeCases[] = {
    {"PropertyValueResponse", makeApduFrame<PropertyValueResponse>,
        {0x43, 0xD6, 0x01, 0x0E, 0x10, 0x01, 0x12, 0x34},
        {{"apci", u16(0x3D6)}, {"object_index", u8(1)}, {"property_id", u8(14)}, {"nr_of_elem", u8(1)},
            {"start_index", u16(1)}, {"data", bytes({0x12, 0x34})}}},
    {"PropertyValueResponse", makeApduFrame<PropertyValueResponse>,
        {0x03, 0xD6, 0x00, 0x01, 0x00, 0x00},
        {{"apci", u16(0x3D6)}, {"object_index", u8(0)}, {"property_id", u8(1)}, {"nr_of_elem", u8(0)},
            {"start_index", u16(0)}, {"data", bytes({})}}},
    {"PropertyValueWrite", makeApduFrame<PropertyValueWrite>,
        {0x03, 0xD7, 0x06, 0x9B, 0xFF, 0xFF, 0xAA},
        {{"apci", u16(0x3D7)}, {"object_index", u8(6)}, {"property_id", u8(155)}, {"nr_of_elem", u8(15)},
            {"start_index", u16(4095)}, {"data", bytes({0xAA})}}},
    // bytes of another service are accepted and described as found
    {"PropertyValueRead", makeApduFrame<PropertyValueRead>,
        {0x03, 0xD6, 0x00, 0x01, 0x10, 0x01},
        {{"apci", u16(0x3D6)}, {"object_index", u8(0)}, {"property_id", u8(1)}, {"nr_of_elem", u8(1)},
            {"start_index", u16(1)}}},
    // no "data" key for a read, whatever its length
    {"PropertyValueRead", makeApduFrame<PropertyValueRead>,
        {0x03, 0xD5, 0x00, 0x0B, 0x10, 0x01, 0x12, 0x34},
        {{"apci", u16(981)}, {"object_index", u8(0)}, {"property_id", u8(11)}, {"nr_of_elem", u8(1)},
            {"start_index", u16(1)}}},
};
INSTANTIATE_TEST_SUITE_P(PropertyValue, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// "nr_of_elem" is complete with byte 4, but "start_index" also needs byte 5, so a five-byte frame
// can show the first without the second.
const std::vector<ApduFieldExtent> readFields{
    {"apci", 2}, {"object_index", 3}, {"property_id", 4}, {"nr_of_elem", 5}, {"start_index", 6}};
const std::vector<ApduFieldExtent> dataFields{
    {"apci", 2}, {"object_index", 3}, {"property_id", 4}, {"nr_of_elem", 5}, {"start_index", 6}, {"data", 6, true}};

// initialize asks for one element from index 1, whatever was there: 0x2F, 0x00 and 0xFF, 0xFF both
// become 0x10, 0x01. Object index, property id and data are kept.
const ApduClassCase classCases[] = {
    {"PropertyValueRead", makeApduFrame<PropertyValueRead>, 6, readFields,
        {0x44, 0x00, 0x01, 0x02, 0xFF, 0xFF}, {0x47, 0xD5, 0x01, 0x02, 0x10, 0x01}},
    {"PropertyValueResponse", makeApduFrame<PropertyValueResponse>, 6, dataFields,
        {0x00, 0x00, 0x07, 0x0E, 0x2F, 0x00, 0xAA}, {0x03, 0xD6, 0x07, 0x0E, 0x10, 0x01, 0xAA}},
    {"PropertyValueWrite", makeApduFrame<PropertyValueWrite>, 6, dataFields,
        {0x00, 0x00, 0x07, 0x0E, 0xFF, 0xFF, 0xAA, 0xBB}, {0x03, 0xD7, 0x07, 0x0E, 0x10, 0x01, 0xAA, 0xBB}},
};
INSTANTIATE_TEST_SUITE_P(PropertyValue, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace

// toProperties must not fail on a frame that is too short. It describes what is left and writes
// the placeholder "---" for each field that is lost.
TEST(PropertyValueFramesTest, shortenedResponseKeepsFieldsBeforeTheLostOnes)
{
    const std::vector<uint8_t> bytes{0x43, 0xD6, 0x01, 0x0E, 0x10, 0x01, 0x12, 0x34};
    PropertyValueResponse frame(bytes.data(), bytes.size(), false);
    // Four bytes end right after "property_id", whose extent is 4; "nr_of_elem" would need a
    // fifth.
    frame.setSize(4);
    lumora::utility::PropertyCollection properties;
    frame.toProperties(properties);
    // The number is compared as int, 0x0E = 14, and not as the property's text.
    EXPECT_EQ(14, properties.getProperty("property_id").convert<int>());
    EXPECT_EQ("---", properties.getPropertyString("nr_of_elem"));
    EXPECT_EQ("---", properties.getPropertyString("start_index"));
    // Lost data reads "---", which differs from the empty data of a complete six-byte frame.
    EXPECT_EQ("---", properties.getPropertyString("data"));
    // The name does not depend on the frame's bytes, so it is still there after the cut.
    EXPECT_EQ("PropertyValueResponse", properties.getPropertyString("frame.name"));
}
