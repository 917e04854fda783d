/*
 * Checks the extended function property frames, whose object instance and property id are 12-bit
 * values packed into three bytes. The decode table gives raw bytes and the expected properties;
 * the class table gives field extents and the bytes before and after initialize. Both run through
 * the shared APDU suite.
 */
#include "frame/knx/FunctionPropertyExtFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Bytes 4 to 6 carry the packed pair: 0xAB 0xCD 0xEF splits into 0xABC and 0xDEF, and 0x00 0x11
// 0x01 into 1 and 0x101. In the state response byte 7 is the return code, so its data starts at
// byte 8, one later than in the other two frames.
const ApduDecodeCase decodeCases[] = {
    // TPCI bits leave "apci" alone; 12-bit instance and property id share byte 5
    {"FunctionPropertyExtCommand", makeApduFrame<FunctionPropertyExtCommand>,
        {0xFD, 0xD4, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x01, 0x02},
        {{"apci", u16(0x1D4)}, {"interface_object_type", u16(11)}, {"object_instance", u16(0xABC)},
            {"property_id", u16(0xDEF)}, {"data", bytes({0x01, 0x02})}}},
    // what initialize leaves in seven zero bytes
    {"FunctionPropertyExtCommand", makeApduFrame<FunctionPropertyExtCommand>,
        {0x01, 0xD4, 0x00, 0x00, 0x00, 0x10, 0x01},
        {{"apci", u16(0x1D4)}, {"interface_object_type", u16(0)}, {"object_instance", u16(1)},
            {"property_id", u16(1)}, {"data", bytes({})}}},
    {"FunctionPropertyExtStateRead", makeApduFrame<FunctionPropertyExtStateRead>,
        {0x01, 0xD5, 0xFF, 0xFE, 0x00, 0x11, 0x01},
        {{"apci", u16(0x1D5)}, {"interface_object_type", u16(0xFFFE)}, {"object_instance", u16(1)},
            {"property_id", u16(0x101)}, {"data", bytes({})}}},
    {"FunctionPropertyExtStateResponse", makeApduFrame<FunctionPropertyExtStateResponse>,
        {0x01, 0xD6, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x05},
        {{"apci", u16(0x1D6)}, {"interface_object_type", u16(11)}, {"object_instance", u16(1)},
            {"property_id", u16(0x101)}, {"return_code", u8(5)}, {"data", bytes({})}}},
    {"FunctionPropertyExtStateResponse", makeApduFrame<FunctionPropertyExtStateResponse>,
        {0x01, 0xD6, 0x00, 0x0B, 0x00, 0x11, 0x01, 0x00, 0xAA, 0xBB},
        {{"apci", u16(0x1D6)}, {"interface_object_type", u16(11)}, {"object_instance", u16(1)},
            {"property_id", u16(0x101)}, {"return_code", u8(0)}, {"data", bytes({0xAA, 0xBB})}}},
};
// Several rows carry the same class name, so apduCaseName has to produce distinct test names for
// them; GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(FunctionPropertyExt, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// Each number is the offset just past the field. The instance ends at 6 because its low nibble
// lies in byte 5, and the property id ends at 7. Data is open-ended and begins at 7. This vector
// must stand before the table that copies it, as both are initialized in order of definition.
const std::vector<ApduFieldExtent> requestFields{
    {"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6}, {"property_id", 7}, {"data", 7, true}};

// initialize sets object instance 1 and property id 1; the interface object
// type, the return code and the data stay.
const ApduClassCase classCases[] = {
    {"FunctionPropertyExtCommand", makeApduFrame<FunctionPropertyExtCommand>, 7, requestFields,
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x01, 0xD4, 0x00, 0x00, 0x00, 0x10, 0x01}},
    {"FunctionPropertyExtStateRead", makeApduFrame<FunctionPropertyExtStateRead>, 7, requestFields,
        {0xFF, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0x99}, {0xFD, 0xD5, 0x12, 0x34, 0x00, 0x10, 0x01, 0x99}},
    {"FunctionPropertyExtStateResponse", makeApduFrame<FunctionPropertyExtStateResponse>, 8,
        {{"apci", 2}, {"interface_object_type", 4}, {"object_instance", 6}, {"property_id", 7}, {"return_code", 8},
            {"data", 8, true}},
        {0x00, 0x00, 0x00, 0x0B, 0xAB, 0xCD, 0xEF, 0x05, 0x42}, {0x01, 0xD6, 0x00, 0x0B, 0x00, 0x10, 0x01, 0x05, 0x42}},
};
INSTANTIATE_TEST_SUITE_P(FunctionPropertyExt, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
