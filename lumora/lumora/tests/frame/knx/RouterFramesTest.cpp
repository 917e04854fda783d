/*
 * Supplies the router memory and router status frame classes as table rows to two shared
 * parameterised suites. The decode rows pair raw bytes with the properties expected from them, and
 * the class rows pair a frame's minimum size and field extents with its bytes before and after the
 * APCI is filled in. No test body is written here, so covering another class means adding a row to
 * both tables.
 */
#include "frame/knx/RouterFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The APCI is the low two bits of byte 0 followed by byte 1: 0x03, 0xC9 gives 0x3C9 = 969. Byte 2
// is the number, bytes 3 and 4 the address with the high byte first, and data starts at byte 5. A
// frame that ends there still has "data", as an empty value.
const ApduDecodeCase decodeCases[] = {
    {"RouterMemoryResponse", makeApduFrame<RouterMemoryResponse>, {0x03, 0xC9, 0xFF, 0x01, 0x00},
        {{"apci", u16(969)}, {"number", u8(255)}, {"address", u16(256)}, {"data", bytes({})}}},
    // no "data" for a read request
    {"RouterMemoryRead", makeApduFrame<RouterMemoryRead>, {0x03, 0xC8, 0x02, 0x00, 0x10, 0x01, 0x02},
        {{"apci", u16(968)}, {"number", u8(2)}, {"address", u16(0x10)}}},
    {"RouterMemoryWrite", makeApduFrame<RouterMemoryWrite>, {0x03, 0xCA, 0x01, 0x12, 0x34, 0x77},
        {{"apci", u16(970)}, {"number", u8(1)}, {"address", u16(0x1234)}, {"data", bytes({0x77})}}},
    {"RouterStatusRead", makeApduFrame<RouterStatusRead>, {0x03, 0xCD, 0x42}, {{"apci", u16(973)}, {"function", u8(0x42)}}},
    {"RouterStatusResponse", makeApduFrame<RouterStatusResponse>, {0x03, 0xCE, 0x01},
        {{"apci", u16(974)}, {"function", u8(1)}}},
    // bytes 3 to 5 appear only in "frame.data"
    {"RouterStatusWrite", makeApduFrame<RouterStatusWrite>, {0x03, 0xCF, 0x80, 0x01, 0x02, 0x03},
        {{"apci", u16(975)}, {"function", u8(0x80)}}},
};
INSTANTIATE_TEST_SUITE_P(Router, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// Each number is the frame length needed to hold the field, so the address in bytes 3 and 4 needs
// 5. These vectors must stay above classCases, because objects in one file are initialised in
// order.
const std::vector<ApduFieldExtent> memoryReadFields{{"apci", 2}, {"number", 3}, {"address", 5}};
const std::vector<ApduFieldExtent> memoryDataFields{{"apci", 2}, {"number", 3}, {"address", 5}, {"data", 5, true}};
const std::vector<ApduFieldExtent> statusFields{{"apci", 2}, {"function", 3}};

// The two byte lists of a row differ only in the APCI bits: 0xB0, 0x00 becomes 0xB3, 0xC9, which
// keeps the upper six bits of byte 0 and any trailing data.
const ApduClassCase classCases[] = {
    {"RouterMemoryRead", makeApduFrame<RouterMemoryRead>, 5, memoryReadFields, {0x00, 0x00, 0x00, 0x00, 0x00},
        {0x03, 0xC8, 0x00, 0x00, 0x00}},
    {"RouterMemoryResponse", makeApduFrame<RouterMemoryResponse>, 5, memoryDataFields,
        {0xB0, 0x00, 0x00, 0x00, 0x00, 0x01}, {0xB3, 0xC9, 0x00, 0x00, 0x00, 0x01}},
    {"RouterMemoryWrite", makeApduFrame<RouterMemoryWrite>, 5, memoryDataFields, {0x00, 0x00, 0x00, 0x00, 0x00},
        {0x03, 0xCA, 0x00, 0x00, 0x00}},
    {"RouterStatusRead", makeApduFrame<RouterStatusRead>, 3, statusFields, {0x00, 0x00, 0x00}, {0x03, 0xCD, 0x00}},
    {"RouterStatusResponse", makeApduFrame<RouterStatusResponse>, 3, statusFields, {0xB0, 0x00, 0x05},
        {0xB3, 0xCE, 0x05}},
    {"RouterStatusWrite", makeApduFrame<RouterStatusWrite>, 3, statusFields, {0x00, 0x00, 0x00, 0x09},
        {0x03, 0xCF, 0x00, 0x09}},
};
INSTANTIATE_TEST_SUITE_P(Router, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
