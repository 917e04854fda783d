/*
 * Runs the routing table frame classes through the shared decode and class suites by means of two
 * tables. One table fixes which properties come out of given bytes, the other the minimum size,
 * the field extents and the bytes that result from setting the APCI.
 */
#include "frame/knx/RoutingTableFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Both RoutingTableOpen rows expect the APCI alone, so trailing bytes must not create a property.
// They also share a label, while GoogleTest demands unique test names, so the generated name
// cannot rest on the label alone. A number of 0x80 has to read as 128, not as a negative value.
const ApduDecodeCase decodeCases[] = {
    {"RoutingTableOpen", makeApduFrame<RoutingTableOpen>, {0x03, 0xC0}, {{"apci", u16(960)}}},
    {"RoutingTableOpen", makeApduFrame<RoutingTableOpen>, {0x03, 0xC0, 0x01, 0x02}, {{"apci", u16(960)}}},
    {"RoutingTableResponse", makeApduFrame<RoutingTableResponse>, {0x03, 0xC2, 0x80, 0x12, 0x34},
        {{"apci", u16(962)}, {"number", u8(128)}, {"address", u16(0x1234)}, {"data", bytes({})}}},
    {"RoutingTableRead", makeApduFrame<RoutingTableRead>, {0x03, 0xC1, 0x02, 0x00, 0x01, 0x09, 0x09, 0x09},
        {{"apci", u16(961)}, {"number", u8(2)}, {"address", u16(1)}}},
    {"RoutingTableWrite", makeApduFrame<RoutingTableWrite>, {0x03, 0xC3, 0x02, 0x00, 0x01, 0xA1, 0xA2},
        {{"apci", u16(963)}, {"number", u8(2)}, {"address", u16(1)}, {"data", bytes({0xA1, 0xA2})}}},
};
INSTANTIATE_TEST_SUITE_P(RoutingTable, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

const std::vector<ApduFieldExtent> readFields{{"apci", 2}, {"number", 3}, {"address", 5}};
// "data" begins where the address ends, so a 5-byte frame already satisfies it with no data bytes.
// Keep both lists above classCases, which reads them during initialisation.
const std::vector<ApduFieldExtent> dataFields{{"apci", 2}, {"number", 3}, {"address", 5}, {"data", 5, true}};

// Rows starting with 0xB0 show that bits 7-2 of byte 0 survive: only the low two bits change,
// giving 0xB3.
const ApduClassCase classCases[] = {
    {"RoutingTableOpen", makeApduFrame<RoutingTableOpen>, 2, {{"apci", 2}}, {0x00, 0x00}, {0x03, 0xC0}},
    {"RoutingTableRead", makeApduFrame<RoutingTableRead>, 5, readFields, {0xB0, 0x00, 0x00, 0x00, 0x00},
        {0xB3, 0xC1, 0x00, 0x00, 0x00}},
    {"RoutingTableResponse", makeApduFrame<RoutingTableResponse>, 5, dataFields, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0E},
        {0x03, 0xC2, 0x00, 0x00, 0x00, 0x0E}},
    {"RoutingTableWrite", makeApduFrame<RoutingTableWrite>, 5, dataFields, {0x00, 0x00, 0x00, 0x00, 0x00},
        {0x03, 0xC3, 0x00, 0x00, 0x00}},
};
INSTANTIATE_TEST_SUITE_P(RoutingTable, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
