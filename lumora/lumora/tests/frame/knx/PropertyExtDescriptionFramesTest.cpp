/*
 * Extended property descriptions pack several twelve-bit and four-bit fields side by side, and
 * these tables check that each is cut out at the right nibble. One full response and its expected
 * values are shared by two decode rows, one with the exact length and one with surplus bytes. The
 * class table then checks extents and the defaults that initialize writes. The shared data and its
 * helper stand before the tables because the tables use them while they are being initialised.
 */
#include "frame/knx/PropertyExtDescriptionFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Seventeen bytes, the exact size of a response. Bytes 4-6 hold two twelve-bit fields: 0xAB, 0xCD,
// 0xEF splits into instance 0xABC and property id 0xDEF. Bytes 7-8 split after the first nibble:
// 0x5A, 0xBC gives description type 5 and index 0xABC. Neighbouring digits differ, so a shift by
// one nibble would show.
const std::vector<uint8_t> response{
    0x01, 0xD3, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x5A, 0xBC, 0x00, 0x01, 0x00, 0x02, 0xC5, 0xF0, 0x01, 0x3C};

// The vector is taken by value, so the shared response keeps its 17 bytes for the row that uses it
// unchanged.
std::vector<uint8_t> withExtraBytes(std::vector<uint8_t> bytes)
{
    // Appending leaves the offsets of the described fields as they are; the result has 19 bytes.
    bytes.insert(bytes.end(), {0x77, 0x88});
    return bytes;
}

// bit 6 of byte 13 shows in neither "write_enabled" nor "pdt"; all 16 bits of
// "max_nr_of_elem" count
const std::vector<ApduExpectedValue> responseValues{{"apci", u16(0x1D3)}, {"interface_object_type", u16(11)},
    {"object_instance", u16(0xABC)}, {"property_id", u16(0xDEF)}, {"description_type", u8(5)},
    {"property_index", u16(0xABC)}, {"main_dpt", u16(1)}, {"sub_dpt", u16(2)}, {"write_enabled", u8(1)},
    {"pdt", u8(5)}, {"max_nr_of_elem", u16(0xF001)}, {"read_level_access", u8(3)}, {"write_level_access", u8(12)}};

// The last row holds opposite values in the packed bytes: 0x7F clears bit 7 and fills the rest,
// giving "write_enabled" 0 and "pdt" 0x3F, and 0xF0 gives read level 15 and write level 0.
const ApduDecodeCase decodeCases[] = {
    {"PropertyExtDescriptionRead", makeApduFrame<PropertyExtDescriptionRead>,
        {0x01, 0xD2, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x5A, 0xBC},
        {{"apci", u16(0x1D2)}, {"interface_object_type", u16(11)}, {"object_instance", u16(0xABC)},
            {"property_id", u16(0xDEF)}, {"description_type", u8(5)}, {"property_index", u16(0xABC)}}},
    {"PropertyExtDescriptionResponse", makeApduFrame<PropertyExtDescriptionResponse>, response, responseValues},
    // more than 17 bytes: the same thirteen keys
    {"PropertyExtDescriptionResponse", makeApduFrame<PropertyExtDescriptionResponse>, withExtraBytes(response),
        responseValues},
    {"PropertyExtDescriptionResponse", makeApduFrame<PropertyExtDescriptionResponse>,
        {0x01, 0xD3, 0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xF0},
        {{"apci", u16(0x1D3)}, {"interface_object_type", u16(0)}, {"object_instance", u16(1)},
            {"property_id", u16(1)}, {"description_type", u8(0)}, {"property_index", u16(1)},
            {"main_dpt", u16(0xFFFF)}, {"sub_dpt", u16(0xFFFF)}, {"write_enabled", u8(0)}, {"pdt", u8(0x3F)},
            {"max_nr_of_elem", u16(0)}, {"read_level_access", u8(15)}, {"write_level_access", u8(0)}}},
};
INSTANTIATE_TEST_SUITE_P(PropertyExtDescription, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// initialize sets object instance 1, property id 1, description type 0 and
// property index 1; the interface object type and bytes 9-16 stay.
const ApduClassCase classCases[] = {
    {"PropertyExtDescriptionRead", makeApduFrame<PropertyExtDescriptionRead>, 9,
        {{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6}, {"property_id", 7},
            {"description_type", 8}, {"property_index", 9}},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x01, 0xD2, 0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x01}},
    {"PropertyExtDescriptionResponse", makeApduFrame<PropertyExtDescriptionResponse>, 17,
        {{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6}, {"property_id", 7},
            {"description_type", 8}, {"property_index", 9}, {"main_dpt", 11}, {"sub_dpt", 13},
            {"write_enabled", 14}, {"pdt", 14}, {"max_nr_of_elem", 16}, {"read_level_access", 17},
            {"write_level_access", 17}},
        {0x00, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0xC5, 0xF0, 0x01, 0x3C},
        {0x01, 0xD3, 0x12, 0x34, 0x00, 0x10, 0x01, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0xC5, 0xF0, 0x01, 0x3C}},
};
// Each class appears once in this table. In the response row bytes 4-8 start as 0xFF and must end
// as 0x00, 0x10, 0x01, 0x00, 0x01, which shows that initialize overwrites these fields and does
// not merely add bits.
INSTANTIATE_TEST_SUITE_P(PropertyExtDescription, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
