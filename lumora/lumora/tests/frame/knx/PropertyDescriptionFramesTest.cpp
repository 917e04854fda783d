/*
 * Property description frames are checked for bit fields that share a byte and for an initialize
 * that touches no more than the service code. Decode rows go from raw bytes to expected
 * properties. Class rows combine the extent lists with the bytes before and after initialize, so a
 * changed field position has to be followed in both tables.
 */
#include "frame/knx/PropertyDescriptionFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Byte 5 holds two fields: 0x92 gives "write_enabled" 1 from bit 7 and type 0x12 = 18 from the low
// bits. "max_nr_of_elem" is twelve bits wide, so 0xF0, 0x01 is 1 and 0x0F, 0xFF is 4095. The
// access levels are the two nibbles of byte 8, read level first: 0x3F gives 3 and 15.
const ApduDecodeCase decodeCases[] = {
    // the high nibble of byte 6 is ignored
    {"PropertyDescriptionResponse", makeApduFrame<PropertyDescriptionResponse>,
        {0x03, 0xD9, 0x00, 0x0B, 0x05, 0x92, 0xF0, 0x01, 0x3F},
        {{"apci", u16(985)}, {"object_index", u8(0)}, {"property_id", u8(11)}, {"property_index", u8(5)},
            {"write_enabled", u8(1)}, {"type", u8(18)}, {"max_nr_of_elem", u16(1)}, {"read_level_access", u8(3)},
            {"write_level_access", u8(15)}}},
    // only the bit between the two fields set
    {"PropertyDescriptionResponse", makeApduFrame<PropertyDescriptionResponse>,
        {0x03, 0xD9, 0x01, 0x02, 0x03, 0x40, 0x0F, 0xFF, 0x00, 0x77},
        {{"apci", u16(985)}, {"object_index", u8(1)}, {"property_id", u8(2)}, {"property_index", u8(3)},
            {"write_enabled", u8(0)}, {"type", u8(0)}, {"max_nr_of_elem", u16(4095)}, {"read_level_access", u8(0)},
            {"write_level_access", u8(0)}}},
    {"PropertyDescriptionRead", makeApduFrame<PropertyDescriptionRead>, {0x03, 0xD8, 0x01, 0x02, 0x03, 0x04},
        {{"apci", u16(984)}, {"object_index", u8(1)}, {"property_id", u8(2)}, {"property_index", u8(3)}}},
};
INSTANTIATE_TEST_SUITE_P(PropertyDescription, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"object_index", 3}, {"property_id", 4},
    {"property_index", 5}};
// Fields in the same byte have the same extent and are therefore lost together when a frame is cut
// short. No field is open-ended, so bytes after the ninth are not described.
const std::vector<ApduFieldExtent> responseFields{{"apci", 2}, {"object_index", 3}, {"property_id", 4},
    {"property_index", 5}, {"write_enabled", 6}, {"type", 6}, {"max_nr_of_elem", 8}, {"read_level_access", 9},
    {"write_level_access", 9}};

// The response row starts with 0x40, 0x11 and expects 0x43, 0xD9: the low ten bits are replaced,
// old value included. Indexes, type, element count and access levels must come out as they went
// in.
const ApduClassCase classCases[] = {
    {"PropertyDescriptionRead", makeApduFrame<PropertyDescriptionRead>, 5, readFields,
        {0x00, 0x00, 0x01, 0x02, 0x03}, {0x03, 0xD8, 0x01, 0x02, 0x03}},
    {"PropertyDescriptionResponse", makeApduFrame<PropertyDescriptionResponse>, 9, responseFields,
        {0x40, 0x11, 0x01, 0x02, 0x03, 0x92, 0x00, 0x0A, 0x31}, {0x43, 0xD9, 0x01, 0x02, 0x03, 0x92, 0x00, 0x0A, 0x31}},
};
INSTANTIATE_TEST_SUITE_P(PropertyDescription, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
