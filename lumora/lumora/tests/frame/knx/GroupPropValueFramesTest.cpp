/*
 * Checks the group property value frames, which share a six-byte header of code, two-byte object
 * type, instance and property id. The write, response and info report carry data after it; the
 * read does not. The decode and class tables below feed the shared APDU suite.
 */
#include "frame/knx/GroupPropValueFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Byte order matters for the object type: 0x01 0x2C is 300, and 0xFF 0x00 is 65280, not 255. A
// frame that ends after its header still reports "data", as an empty value.
const ApduDecodeCase decodeCases[] = {
    {"GroupPropValueWrite", makeApduFrame<GroupPropValueWrite>, {0x03, 0xEA, 0x01, 0x2C, 0x02, 0x33, 0x12, 0x34},
        {{"apci", u16(1002)}, {"object_type", u16(300)}, {"object_instance", u8(2)}, {"property_id", u8(51)},
            {"data", bytes({0x12, 0x34})}}},
    // the read has no "data" key
    {"GroupPropValueRead", makeApduFrame<GroupPropValueRead>, {0x03, 0xE8, 0x01, 0x2C, 0x02, 0x33, 0x12, 0x34},
        {{"apci", u16(1000)}, {"object_type", u16(300)}, {"object_instance", u8(2)}, {"property_id", u8(51)}}},
    // big-endian object type
    {"GroupPropValueResponse", makeApduFrame<GroupPropValueResponse>, {0x03, 0xE9, 0xFF, 0x00, 0x01, 0x02},
        {{"apci", u16(1001)}, {"object_type", u16(65280)}, {"object_instance", u8(1)}, {"property_id", u8(2)},
            {"data", bytes({})}}},
    {"GroupPropValueInfoReport", makeApduFrame<GroupPropValueInfoReport>, {0x03, 0xEB, 0x00, 0x01, 0x00, 0x00, 0x7F},
        {{"apci", u16(1003)}, {"object_type", u16(1)}, {"object_instance", u8(0)}, {"property_id", u8(0)},
            {"data", bytes({0x7F})}}},
};
INSTANTIATE_TEST_SUITE_P(GroupPropValue, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// The read has its own extents because bytes past its header get no key, even when the buffer has
// them.
const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"object_type", 4}, {"object_instance", 5},
    {"property_id", 6}};
const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"object_type", 4}, {"object_instance", 5},
    {"property_id", 6}, {"data", 6, true}};

// In the 0x3E8 to 0x3EB range both low bits of byte 0 are set, so initialize turns 0x00 into 0x03
// and 0xFC into 0xFF. The bytes from 2 on are filled with distinct values to show that they stay
// as they were.
const ApduClassCase classCases[] = {
    {"GroupPropValueInfoReport", makeApduFrame<GroupPropValueInfoReport>, 6, dataFields,
        {0x00, 0x00, 0x11, 0x22, 0x33, 0x44}, {0x03, 0xEB, 0x11, 0x22, 0x33, 0x44}},
    {"GroupPropValueRead", makeApduFrame<GroupPropValueRead>, 6, readFields, {0xFC, 0x00, 0x11, 0x22, 0x33, 0x44},
        {0xFF, 0xE8, 0x11, 0x22, 0x33, 0x44}},
    {"GroupPropValueResponse", makeApduFrame<GroupPropValueResponse>, 6, dataFields,
        {0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, {0x03, 0xE9, 0x11, 0x22, 0x33, 0x44, 0x55}},
    {"GroupPropValueWrite", makeApduFrame<GroupPropValueWrite>, 6, dataFields,
        {0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, {0x03, 0xEA, 0x11, 0x22, 0x33, 0x44, 0x55}},
};
INSTANTIATE_TEST_SUITE_P(GroupPropValue, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
