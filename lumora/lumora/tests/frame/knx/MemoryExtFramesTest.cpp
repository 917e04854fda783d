/*
 * Raw frames of the four extended memory services are decoded and initialised through two tables
 * that feed the shared suites ApduDecodeTest and ApduClassTest. A decode row pairs bytes with the
 * properties expected from them. A class row gives the fixed size, the field extents, and the
 * bytes before and after initialize. Each row brings its own factory, so the same suites serve
 * every class here.
 */
#include "frame/knx/MemoryExtFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// "apci" is the low ten bits of bytes 0-1: 0xFD, 0xFC gives 0x1FC = 508, with the upper six bits
// of byte 0 left out. The address is bytes 3-5, high byte first, so 0x00, 0x01, 0x23 becomes
// 0x123.
const ApduDecodeCase decodeCases[] = {
    {"MemoryExtRead", makeApduFrame<MemoryExtRead>, {0x01, 0xFD, 0x10, 0x00, 0x01, 0x23},
        {{"apci", u16(509)}, {"number", u8(16)}, {"address", u32(0x123)}}},
    // two more bytes go undescribed
    {"MemoryExtRead", makeApduFrame<MemoryExtRead>, {0x01, 0xFD, 0x10, 0x00, 0x01, 0x23, 0xAA, 0xBB},
        {{"apci", u16(509)}, {"number", u8(16)}, {"address", u32(0x123)}}},
    {"MemoryExtReadResponse", makeApduFrame<MemoryExtReadResponse>, {0x01, 0xFE, 0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB},
        {{"apci", u16(510)}, {"return_code", u8(0)}, {"address", u32(256)}, {"data", bytes({0xAA, 0xBB})}}},
    {"MemoryExtReadResponse", makeApduFrame<MemoryExtReadResponse>, {0x01, 0xFE, 0xF1, 0x00, 0x01, 0x00},
        {{"apci", u16(510)}, {"return_code", u8(0xF1)}, {"address", u32(256)}, {"data", bytes({})}}},
    // "number" is not compared with the length of "data"
    {"MemoryExtWrite", makeApduFrame<MemoryExtWrite>, {0x01, 0xFB, 0x02, 0x00, 0x00, 0x40, 0x12, 0x34},
        {{"apci", u16(507)}, {"number", u8(2)}, {"address", u32(64)}, {"data", bytes({0x12, 0x34})}}},
    {"MemoryExtWrite", makeApduFrame<MemoryExtWrite>, {0x01, 0xFB, 0x09, 0x01, 0x02, 0x03},
        {{"apci", u16(507)}, {"number", u8(9)}, {"address", u32(0x010203)}, {"data", bytes({})}}},
    // 24 address bits set, the top eight clear: never negative
    {"MemoryExtWriteResponse", makeApduFrame<MemoryExtWriteResponse>, {0xFD, 0xFC, 0x00, 0xFF, 0xFF, 0xFF, 0x01},
        {{"apci", u16(508)}, {"return_code", u8(0)}, {"address", u32(0xFFFFFF)}, {"data", bytes({0x01})}}},
};
INSTANTIATE_TEST_SUITE_P(MemoryExt, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// The number is the frame size a field needs before it can be described. "data" is marked true
// because it runs from that offset to the end; at exactly 6 bytes it is empty, not lost.
const std::vector<ApduFieldExtent> requestFields{{"apci", 2}, {"number", 3}, {"address", 6}, {"data", 6, true}};
const std::vector<ApduFieldExtent> responseFields{{"apci", 2}, {"return_code", 3}, {"address", 6}, {"data", 6, true}};

// initialize writes the service code and a default in byte 2, 1 for "number" and 0 for
// "return_code", and keeps address and data. The upper six bits of byte 0 survive: 0x42, 0x00
// becomes 0x41, 0xFD for a read.
const ApduClassCase classCases[] = {
    {"MemoryExtWrite", makeApduFrame<MemoryExtWrite>, 6, requestFields, {0x00, 0x00, 0x07, 0x01, 0x02, 0x03, 0xAA},
        {0x01, 0xFB, 0x01, 0x01, 0x02, 0x03, 0xAA}},
    {"MemoryExtWriteResponse", makeApduFrame<MemoryExtWriteResponse>, 6, responseFields,
        {0x00, 0x00, 0x07, 0x01, 0x02, 0x03, 0xAA}, {0x01, 0xFC, 0x00, 0x01, 0x02, 0x03, 0xAA}},
    {"MemoryExtRead", makeApduFrame<MemoryExtRead>, 6, {{"apci", 2}, {"number", 3}, {"address", 6}},
        {0x42, 0x00, 0x20, 0x01, 0x02, 0x03}, {0x41, 0xFD, 0x01, 0x01, 0x02, 0x03}},
    {"MemoryExtReadResponse", makeApduFrame<MemoryExtReadResponse>, 6, responseFields,
        {0xFF, 0xFF, 0x07, 0x01, 0x02, 0x03}, {0xFD, 0xFE, 0x00, 0x01, 0x02, 0x03}},
};
INSTANTIATE_TEST_SUITE_P(MemoryExt, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
