/*
 * Lists the user memory frames for the shared decode and class suites. What sets them apart is
 * byte 2, which read, write and response frames split into two nibbles while the bit write uses it
 * whole, so the rows are chosen to show both readings.
 */
#include "frame/knx/UserMemoryFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// In byte 2 the high nibble is the address extension and the low nibble the number: 0x3A gives 3
// and 10, 0xF1 gives 15 and 1. The bit write reads 0xFF as one number, 255.
const ApduDecodeCase decodeCases[] = {
    {"UserMemoryResponse", makeApduFrame<UserMemoryResponse>, {0x02, 0xC1, 0x3A, 0x12, 0x34, 0xAA},
        {{"apci", u16(705)}, {"address_extension", u8(3)}, {"number", u8(10)}, {"address", u16(0x1234)},
            {"data", bytes({0xAA})}}},
    // no "data" for a read; bytes 5 and 6 appear only in "frame.data"
    {"UserMemoryRead", makeApduFrame<UserMemoryRead>, {0x02, 0xC0, 0x01, 0x00, 0x20, 0x01, 0x02},
        {{"apci", u16(704)}, {"address_extension", u8(0)}, {"number", u8(1)}, {"address", u16(0x20)}}},
    {"UserMemoryWrite", makeApduFrame<UserMemoryWrite>, {0x02, 0xC2, 0xF1, 0xFF, 0xFF},
        {{"apci", u16(706)}, {"address_extension", u8(15)}, {"number", u8(1)}, {"address", u16(0xFFFF)},
            {"data", bytes({})}}},
    // the whole byte, no address extension
    {"UserMemoryBitWrite", makeApduFrame<UserMemoryBitWrite>, {0x02, 0xC4, 0xFF, 0x00, 0x01, 0x0F, 0xF0},
        {{"apci", u16(708)}, {"number", u8(255)}, {"address", u16(1)}, {"data", bytes({0x0F, 0xF0})}}},
};
INSTANTIATE_TEST_SUITE_P(UserMemory, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// The address extension and the number share byte 2, so both need a length of 3.
const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"address_extension", 3}, {"number", 3}, {"address", 5}};
const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"address_extension", 3}, {"number", 3}, {"address", 5},
    {"data", 5, true}};

// Filling in a read, response or write frame also sets the number to 1 and keeps the address
// extension: 0xF7 becomes 0xF1 and 0x00 becomes 0x01. The bit write leaves its 0xF7 alone. In byte
// 0 the start value 0xB3 must become 0xB2, so the low bits are replaced, not added.
const ApduClassCase classCases[] = {
    {"UserMemoryBitWrite", makeApduFrame<UserMemoryBitWrite>, 5, {{"apci", 2}, {"number", 3}, {"address", 5},
        {"data", 5, true}}, {0xB3, 0x00, 0xF7, 0x00, 0x00}, {0xB2, 0xC4, 0xF7, 0x00, 0x00}},
    {"UserMemoryRead", makeApduFrame<UserMemoryRead>, 5, readFields, {0xB3, 0x00, 0xF7, 0x00, 0x00},
        {0xB2, 0xC0, 0xF1, 0x00, 0x00}},
    {"UserMemoryResponse", makeApduFrame<UserMemoryResponse>, 5, dataFields, {0x00, 0x00, 0x00, 0x00, 0x00},
        {0x02, 0xC1, 0x01, 0x00, 0x00}},
    {"UserMemoryWrite", makeApduFrame<UserMemoryWrite>, 5, dataFields, {0x00, 0x00, 0xF7, 0x00, 0x00, 0x33},
        {0x02, 0xC2, 0xF1, 0x00, 0x00, 0x33}},
};
INSTANTIATE_TEST_SUITE_P(UserMemory, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
