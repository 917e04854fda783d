/*
 * Checks the function property frames that address a property by one-byte object index and
 * one-byte property id. Rows name the class to build, so decoding is tested without any choice of
 * class by code or length. That matters for the two state responses, which share the code 0x2C9
 * and differ in whether a return code follows.
 */
#include "frame/knx/FunctionPropertyFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The code is the low ten bits of bytes 0 and 1: 0x02 0xC7 gives 0x2C7, which is 711, while 0x03
// 0xC7 gives 0x3C7, which is 967. An empty tail still yields a "data" key with no bytes, except in
// the negative response, which has no such key.
const ApduDecodeCase decodeCases[] = {
    // the gateway's remote-control command
    {"FunctionPropertyCommand", makeApduFrame<FunctionPropertyCommand>,
        {0x02, 0xC7, 0x06, 0x9B, 0x00, 0x01, 0x00, 0x00, 0x00},
        {{"apci", u16(711)}, {"object_index", u8(6)}, {"property_id", u8(155)},
            {"data", bytes({0x00, 0x01, 0x00, 0x00, 0x00})}}},
    {"FunctionPropertyStateRead", makeApduFrame<FunctionPropertyStateRead>, {0x02, 0xC8, 0x06, 0x9B},
        {{"apci", u16(712)}, {"object_index", u8(6)}, {"property_id", u8(155)}, {"data", bytes({})}}},
    {"FunctionPropertyStateResponse", makeApduFrame<FunctionPropertyStateResponse>, {0x02, 0xC9, 0x06, 0x9B, 0x00},
        {{"apci", u16(713)}, {"object_index", u8(6)}, {"property_id", u8(155)}, {"return_code", u8(0)},
            {"data", bytes({})}}},
    {"FunctionPropertyStateResponse_Negative", makeApduFrame<FunctionPropertyStateResponse_Negative>,
        {0x02, 0xC9, 0x06, 0x9B}, {{"apci", u16(713)}, {"object_index", u8(6)}, {"property_id", u8(155)}}},
    // built directly over a longer buffer: the further bytes have no key
    {"FunctionPropertyStateResponse_Negative", makeApduFrame<FunctionPropertyStateResponse_Negative>,
        {0x02, 0xC9, 0x06, 0x9B, 0x01, 0x02}, {{"apci", u16(713)}, {"object_index", u8(6)}, {"property_id", u8(155)}}},
    // "apci" comes from the bytes, not from the class
    {"FunctionPropertyCommand", makeApduFrame<FunctionPropertyCommand>, {0x03, 0xC7, 0x06, 0x9B},
        {{"apci", u16(967)}, {"object_index", u8(6)}, {"property_id", u8(155)}, {"data", bytes({})}}},
};
INSTANTIATE_TEST_SUITE_P(FunctionProperty, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"object_index", 3}, {"property_id", 4}, {"data", 4, true}};

// Initialize replaces ten bits and keeps the six above them: 0xFF 0x00 becomes 0xFE 0xC7 for the
// command, as 0xFC | 0x02 is 0xFE. Index, property id, return code and data pass through
// unchanged. The plain response needs 5 bytes, the negative one 4.
const ApduClassCase classCases[] = {
    {"FunctionPropertyCommand", makeApduFrame<FunctionPropertyCommand>, 4, dataFields, {0xFF, 0x00, 0x11, 0x22},
        {0xFE, 0xC7, 0x11, 0x22}},
    {"FunctionPropertyStateRead", makeApduFrame<FunctionPropertyStateRead>, 4, dataFields,
        {0xFF, 0x00, 0x11, 0x22, 0x33}, {0xFE, 0xC8, 0x11, 0x22, 0x33}},
    {"FunctionPropertyStateResponse", makeApduFrame<FunctionPropertyStateResponse>, 5,
        {{"apci", 2}, {"object_index", 3}, {"property_id", 4}, {"return_code", 5}, {"data", 5, true}},
        {0x00, 0x00, 0x11, 0x22, 0x00, 0x44}, {0x02, 0xC9, 0x11, 0x22, 0x00, 0x44}},
    {"FunctionPropertyStateResponse_Negative", makeApduFrame<FunctionPropertyStateResponse_Negative>, 4,
        {{"apci", 2}, {"object_index", 3}, {"property_id", 4}}, {0xFF, 0x00, 0x11, 0x22}, {0xFE, 0xC9, 0x11, 0x22}},
};
INSTANTIATE_TEST_SUITE_P(FunctionProperty, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
