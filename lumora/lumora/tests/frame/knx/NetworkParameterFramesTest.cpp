/*
 * The three network parameter services share one layout: a 16-bit object type, a one-byte "pid"
 * and an open tail of test information. The decode table checks how bytes become properties, the
 * class table checks the field extents and what initialize overwrites. The rows reach the shared
 * suites through factories, so a new service needs rows in both tables and no new test body.
 */
#include "frame/knx/NetworkParameterFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The object type is read high byte first, so 0x00, 0x0B is 11. The tail starts at byte 5 and is
// present but empty in a five-byte frame. Its key depends on the class: "test_info_response" for
// the response, "test_info" for the other two.
const ApduDecodeCase decodeCases[] = {
    {"NetworkParameterRead", makeApduFrame<NetworkParameterRead>, {0x03, 0xDA, 0x12, 0x34, 0xBF},
        {{"apci", u16(986)}, {"object_type", u16(0x1234)}, {"pid", u8(191)}, {"test_info", bytes({})}}},
    // byte 5 never contributes to "pid"
    {"NetworkParameterRead", makeApduFrame<NetworkParameterRead>, {0x03, 0xDA, 0x00, 0x00, 0x00, 0xBF},
        {{"apci", u16(986)}, {"object_type", u16(0)}, {"pid", u8(0)}, {"test_info", bytes({0xBF})}}},
    {"NetworkParameterResponse", makeApduFrame<NetworkParameterResponse>, {0x03, 0xDB, 0x00, 0x0B, 0x33, 0x01, 0x02, 0x03},
        {{"apci", u16(987)}, {"object_type", u16(11)}, {"pid", u8(0x33)}, {"test_info_response", bytes({1, 2, 3})}}},
    {"NetworkParameterWrite", makeApduFrame<NetworkParameterWrite>, {0x03, 0xE4, 0x00, 0x0B, 0x33, 0x01, 0x02},
        {{"apci", u16(996)}, {"object_type", u16(11)}, {"pid", u8(0x33)}, {"test_info", bytes({1, 2})}}},
};
INSTANTIATE_TEST_SUITE_P(NetworkParameter, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// initialize changes the ten service code bits and nothing else: 0xB0, 0x00 becomes 0xB3, 0xDA,
// which keeps the upper six bits of byte 0, and the response row keeps its tail byte 0x01.
const ApduClassCase classCases[] = {
    {"NetworkParameterRead", makeApduFrame<NetworkParameterRead>, 5,
        {{"apci", 2}, {"object_type", 4}, {"pid", 5}, {"test_info", 5, true}}, {0xB0, 0x00, 0x00, 0x00, 0x00},
        {0xB3, 0xDA, 0x00, 0x00, 0x00}},
    {"NetworkParameterResponse", makeApduFrame<NetworkParameterResponse>, 5,
        {{"apci", 2}, {"object_type", 4}, {"pid", 5}, {"test_info_response", 5, true}},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x03, 0xDB, 0x00, 0x00, 0x00, 0x01}},
    {"NetworkParameterWrite", makeApduFrame<NetworkParameterWrite>, 5,
        {{"apci", 2}, {"object_type", 4}, {"pid", 5}, {"test_info", 5, true}}, {0x00, 0x00, 0x00, 0x00, 0x00},
        {0x03, 0xE4, 0x00, 0x00, 0x00}},
};
INSTANTIATE_TEST_SUITE_P(NetworkParameter, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
