/*
 * Two field layouts are pinned down here: one where "number" shares byte 1 with the service code,
 * and that of MemoryBitWrite, whose fields lie across byte borders. The decode table checks the
 * bit positions on given bytes, the class table checks sizes, extents and the result of
 * initialize. Both go to the shared parameterised suites under the prefix Memory.
 */
#include "frame/knx/MemoryFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// For the first three classes "apci" is the ten-bit value shifted right by six: 0x0281 gives 10,
// and the low six bits leave number 1. MemoryBitWrite uses all ten bits, 0x3D0 = 976. Its bytes
// 2-4 are read as one value shifted right by two: 0x0D1234 gives 0x3448D, whose low 16 bits are
// the address 0x448D, while 0x0D >> 2 is number 3.
const ApduDecodeCase decodeCases[] = {
    // no "data" for a read; a fifth byte appears only in "frame.data"
    {"MemoryRead", makeApduFrame<MemoryRead>, {0x02, 0x05, 0x12, 0x34, 0x99},
        {{"apci", u16(8)}, {"number", u8(5)}, {"address", u16(0x1234)}}},
    // bits 7-6 of byte 1 go to "apci" only, bits 5-0 to "number" only
    {"MemoryResponse", makeApduFrame<MemoryResponse>, {0x02, 0x7F, 0x00, 0x10, 0xAA, 0xBB},
        {{"apci", u16(9)}, {"number", u8(63)}, {"address", u16(0x0010)}, {"data", bytes({0xAA, 0xBB})}}},
    {"MemoryWrite", makeApduFrame<MemoryWrite>, {0x02, 0x81, 0x01, 0x00},
        {{"apci", u16(10)}, {"number", u8(1)}, {"address", u16(256)}, {"data", bytes({})}}},
    // byte 4 belongs to the address and to the data
    {"MemoryBitWrite", makeApduFrame<MemoryBitWrite>, {0x03, 0xD0, 0x0D, 0x12, 0x34, 0x56},
        {{"apci", u16(976)}, {"number", u8(3)}, {"address", u16(0x448D)}, {"data", bytes({0x34, 0x56})}}},
    {"MemoryBitWrite", makeApduFrame<MemoryBitWrite>, {0x03, 0xD0, 0x01, 0x00, 0x00},
        {{"apci", u16(976)}, {"number", u8(0)}, {"address", u16(0x4000)}, {"data", bytes({0x00})}}},
    {"MemoryBitWrite", makeApduFrame<MemoryBitWrite>, {0x03, 0xD0, 0x00, 0x00, 0x04},
        {{"apci", u16(976)}, {"number", u8(0)}, {"address", u16(1)}, {"data", bytes({0x04})}}},
};
INSTANTIATE_TEST_SUITE_P(Memory, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// "number" needs no more than the two bytes of "apci", as it sits in byte 1.
const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"number", 2}, {"address", 4}};
const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"number", 2}, {"address", 4}, {"data", 4, true}};

// In MemoryBitWrite "data" starts at 4 although "address" needs 5 bytes, because the two overlap
// in byte 4. initialize leaves its number at 0, whereas the other three get 1: 0x00, 0xFF becomes
// 0x02, 0x81 for a write.
const ApduClassCase classCases[] = {
    {"MemoryBitWrite", makeApduFrame<MemoryBitWrite>, 5, {{"apci", 2}, {"number", 3}, {"address", 5}, {"data", 4, true}},
        {0xB0, 0x00, 0x00, 0x00, 0x00}, {0xB3, 0xD0, 0x00, 0x00, 0x00}},
    {"MemoryRead", makeApduFrame<MemoryRead>, 4, readFields, {0xB3, 0x00, 0x00, 0x00}, {0xB2, 0x01, 0x00, 0x00}},
    {"MemoryResponse", makeApduFrame<MemoryResponse>, 4, dataFields, {0x00, 0x00, 0x00, 0x00}, {0x02, 0x41, 0x00, 0x00}},
    {"MemoryWrite", makeApduFrame<MemoryWrite>, 4, dataFields, {0x00, 0xFF, 0x00, 0x00, 0x07},
        {0x02, 0x81, 0x00, 0x00, 0x07}},
};
INSTANTIATE_TEST_SUITE_P(Memory, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
