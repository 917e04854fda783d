/*
 * Checks the two key frames: a response with a level, and a write with a level and a 32-bit
 * big-endian key. The tables feed the shared APDU suite.
 */
#include "frame/knx/KeyFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The key takes bytes 3 to 6, so 0x12 0x34 0x56 0x78 reads as 0x12345678. The all-ones row shows
// that the top bit is kept in an unsigned value.
const ApduDecodeCase decodeCases[] = {
    {"KeyResponse", makeApduFrame<KeyResponse>, {0x03, 0xD4, 0x02}, {{"apci", u16(980)}, {"level", u8(2)}}},
    // the first key byte is the most significant; bytes after byte 6 go into no key
    {"KeyWrite", makeApduFrame<KeyWrite>, {0x03, 0xD3, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A},
        {{"apci", u16(979)}, {"level", u8(1)}, {"key", u32(0x12345678)}}},
    {"KeyWrite", makeApduFrame<KeyWrite>, {0x03, 0xD3, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
        {{"apci", u16(979)}, {"level", u8(0)}, {"key", u32(0xFFFFFFFF)}}},
};
INSTANTIATE_TEST_SUITE_P(Key, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// Initialize writes the code, 0x3D4 or 0x3D3, and leaves the level and key bytes as they are.
const ApduClassCase classCases[] = {
    {"KeyResponse", makeApduFrame<KeyResponse>, 3, {{"apci", 2}, {"level", 3}}, {0x00, 0x00, 0x05},
        {0x03, 0xD4, 0x05}},
    // the key is never reported in part
    {"KeyWrite", makeApduFrame<KeyWrite>, 7, {{"apci", 2}, {"level", 3}, {"key", 7}},
        {0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04}, {0x03, 0xD3, 0x05, 0x01, 0x02, 0x03, 0x04}},
};
INSTANTIATE_TEST_SUITE_P(Key, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
