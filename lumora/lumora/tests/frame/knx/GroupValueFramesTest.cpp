/*
 * Checks the group value frames, whose code is just four bits wide, leaving six bits of byte 1
 * over. The short forms keep their value in those six bits, the long forms put it in the bytes
 * from 2 on, and the read has none.
 */
#include "frame/knx/GroupValueFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Byte 0x81 is binary 10 000001: code 2 and short value 1. Likewise 0x7F is code 1 and value 63,
// the largest a short frame can hold. In the long response 0x45, the low six bits hold 5, which is
// not reported.
const ApduDecodeCase decodeCases[] = {
    {"GroupValueRead", makeApduFrame<GroupValueRead>, {0x00, 0x00}, {{"apci", u16(0)}}},
    {"GroupValueWriteShort", makeApduFrame<GroupValueWriteShort>, {0x00, 0x81}, {{"apci", u16(2)}, {"data", u8(1)}}},
    {"GroupValueWrite", makeApduFrame<GroupValueWrite>, {0x00, 0x80, 0x0C}, {{"apci", u16(2)}, {"data", bytes({0x0C})}}},
    {"GroupValueResponse", makeApduFrame<GroupValueResponse>, {0x00, 0x45, 0x01, 0x02},
        {{"apci", u16(1)}, {"data", bytes({0x01, 0x02})}}},
    {"GroupValueWrite", makeApduFrame<GroupValueWrite>, {0x00, 0x80}, {{"apci", u16(2)}, {"data", bytes({})}}},
    {"GroupValueResponseShort", makeApduFrame<GroupValueResponseShort>, {0x00, 0x7F},
        {{"apci", u16(1)}, {"data", u8(63)}}},
    {"GroupValueResponseShort", makeApduFrame<GroupValueResponseShort>, {0x00, 0x40},
        {{"apci", u16(1)}, {"data", u8(0)}}},
    // TPCI bits do not leak into "apci"
    {"GroupValueWrite", makeApduFrame<GroupValueWrite>, {0xFC, 0x80}, {{"apci", u16(2)}, {"data", bytes({})}}},
};
INSTANTIATE_TEST_SUITE_P(GroupValue, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

const std::vector<ApduFieldExtent> readFields{{"apci", 2}};
const std::vector<ApduFieldExtent> longFields{{"apci", 2}, {"data", 2, true}};
// The short value ends at 2 just like the code, since both lie in byte 1.
const std::vector<ApduFieldExtent> shortFields{{"apci", 2}, {"data", 2}};

// Initialize must not touch the low six bits of byte 1, as they may hold a short value: 0xFF 0xFF
// becomes 0xFC 0x7F for a response and 0xFC 0xBF for a write.
const ApduClassCase classCases[] = {
    {"GroupValueRead", makeApduFrame<GroupValueRead>, 2, readFields, {0xFF, 0xFF}, {0xFC, 0x3F}},
    {"GroupValueResponse", makeApduFrame<GroupValueResponse>, 2, longFields, {0xFF, 0xFF, 0x12}, {0xFC, 0x7F, 0x12}},
    {"GroupValueResponseShort", makeApduFrame<GroupValueResponseShort>, 2, shortFields, {0xFF, 0xFF}, {0xFC, 0x7F}},
    {"GroupValueWrite", makeApduFrame<GroupValueWrite>, 2, longFields, {0xFF, 0xFF, 0x12}, {0xFC, 0xBF, 0x12}},
    {"GroupValueWriteShort", makeApduFrame<GroupValueWriteShort>, 2, shortFields, {0xFF, 0xFF}, {0xFC, 0xBF}},
};
INSTANTIATE_TEST_SUITE_P(GroupValue, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
