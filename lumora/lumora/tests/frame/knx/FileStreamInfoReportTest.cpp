/*
 * Checks how FileStreamInfoReport decodes its header and block, and which header bits initialize
 * changes. Each table row becomes one parameterized test of the shared APDU suite.
 */
#include "frame/knx/FileStreamInfoReport.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The handle is shifted down: byte 2 = 0x5A is handle 5, not 0x50.
const ApduDecodeCase decodeCases[] = {
    {"FileStreamInfoReport", makeApduFrame<FileStreamInfoReport>, {0x03, 0xF0, 0x5A, 0x01, 0x02, 0x03},
        {{"apci", u16(1008)}, {"file_handle", u8(5)}, {"file_block_sequence_number", u8(10)},
            {"file_block", bytes({0x01, 0x02, 0x03})}}},
    {"FileStreamInfoReport", makeApduFrame<FileStreamInfoReport>, {0x03, 0xF0, 0xF0},
        {{"apci", u16(0x3F0)}, {"file_handle", u8(15)}, {"file_block_sequence_number", u8(0)},
            {"file_block", bytes({})}}},
    {"FileStreamInfoReport", makeApduFrame<FileStreamInfoReport>, {0xFF, 0xF0, 0x0F, 0xEE},
        {{"apci", u16(0x3F0)}, {"file_handle", u8(0)}, {"file_block_sequence_number", u8(15)},
            {"file_block", bytes({0xEE})}}},
};
INSTANTIATE_TEST_SUITE_P(FileStream, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// Handle and sequence number share byte 2, so both have the extent 3, and the block starts there
// too. Initialize turns 0x40 0x00 into 0x43 0xF0: the upper six bits of byte 0 stay, the ten bits
// below them become 0x3F0, and 0x5A is untouched.
const ApduClassCase classCases[] = {
    {"FileStreamInfoReport", makeApduFrame<FileStreamInfoReport>, 3,
        {{"apci", 2}, {"file_handle", 3}, {"file_block_sequence_number", 3}, {"file_block", 3, true}},
        {0x40, 0x00, 0x5A}, {0x43, 0xF0, 0x5A}},
};
INSTANTIATE_TEST_SUITE_P(FileStream, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
