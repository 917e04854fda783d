/*
 * Covers seven manufacturer message classes that share one layout, a two-byte header followed by
 * free data, and differ in their APCI. Because the classes are so alike, each has its own row in
 * both tables, so that a class with a neighbour's code is noticed.
 */
#include "frame/knx/UserMessageManufacturerFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The codes run without a gap from 0x2F8 = 760 to 0x2FE = 766. Rows with and without data are
// mixed, since a frame of just two bytes must still give an empty "data". In the last row 0xFE has
// its upper six bits set; only its low two bits, 2, count, and together with 0xFE they make 766.
const ApduDecodeCase decodeCases[] = {
    {"UserMessageManufacturer0", makeApduFrame<UserMessageManufacturer0>, {0x02, 0xF8},
        {{"apci", u16(760)}, {"data", bytes({})}}},
    {"UserMessageManufacturer1", makeApduFrame<UserMessageManufacturer1>, {0x02, 0xF9, 0xAA},
        {{"apci", u16(761)}, {"data", bytes({0xAA})}}},
    {"UserMessageManufacturer2", makeApduFrame<UserMessageManufacturer2>, {0x02, 0xFA},
        {{"apci", u16(762)}, {"data", bytes({})}}},
    {"UserMessageManufacturer3", makeApduFrame<UserMessageManufacturer3>, {0x02, 0xFB, 0x01, 0x02, 0x03},
        {{"apci", u16(763)}, {"data", bytes({0x01, 0x02, 0x03})}}},
    {"UserMessageManufacturer4", makeApduFrame<UserMessageManufacturer4>, {0x02, 0xFC, 0x00},
        {{"apci", u16(764)}, {"data", bytes({0x00})}}},
    {"UserMessageManufacturer5", makeApduFrame<UserMessageManufacturer5>, {0x02, 0xFD},
        {{"apci", u16(765)}, {"data", bytes({})}}},
    // TPCI bits do not leak into "apci"
    {"UserMessageManufacturer6", makeApduFrame<UserMessageManufacturer6>, {0xFE, 0xFE},
        {{"apci", u16(766)}, {"data", bytes({})}}},
};
INSTANTIATE_TEST_SUITE_P(UserMessageManufacturer, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// One list serves every class row, as data starts right after the APCI and may be empty.
const std::vector<ApduFieldExtent> fields{{"apci", 2}, {"data", 2, true}};

// Starting from 0xFF, 0xFF shows that old APCI bits are cleared: byte 0 becomes 0xFE, with its
// upper six bits intact, and byte 1 takes the class's own code. The first and last rows also carry
// a data byte that must stay as it is.
const ApduClassCase classCases[] = {
    {"UserMessageManufacturer0", makeApduFrame<UserMessageManufacturer0>, 2, fields, {0xFF, 0xFF, 0x01},
        {0xFE, 0xF8, 0x01}},
    {"UserMessageManufacturer1", makeApduFrame<UserMessageManufacturer1>, 2, fields, {0xFF, 0xFF}, {0xFE, 0xF9}},
    {"UserMessageManufacturer2", makeApduFrame<UserMessageManufacturer2>, 2, fields, {0xFF, 0xFF}, {0xFE, 0xFA}},
    {"UserMessageManufacturer3", makeApduFrame<UserMessageManufacturer3>, 2, fields, {0xFF, 0xFF}, {0xFE, 0xFB}},
    {"UserMessageManufacturer4", makeApduFrame<UserMessageManufacturer4>, 2, fields, {0xFF, 0xFF}, {0xFE, 0xFC}},
    {"UserMessageManufacturer5", makeApduFrame<UserMessageManufacturer5>, 2, fields, {0xFF, 0xFF}, {0xFE, 0xFD}},
    {"UserMessageManufacturer6", makeApduFrame<UserMessageManufacturer6>, 2, fields, {0xFF, 0xFF, 0x09},
        {0xFE, 0xFE, 0x09}},
};
INSTANTIATE_TEST_SUITE_P(UserMessageManufacturer, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
