/*
 * Checks the individual address frames, both the plain ones and those that address a device by its
 * six-byte serial number. Unlike the group value frames, they use the full ten-bit code. The
 * tables also fix which trailing bytes are part of the frame but get no key.
 */
#include "frame/knx/IndividualAddressFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// Defined ahead of the decode table, which reads it during its own initialization.
const std::vector<uint8_t> serial{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};

// The serial number takes bytes 2 to 7, so the new address of the serial number write sits in
// bytes 8 and 9: 0x12 0x34 is 4660. The four bytes after it, and the four after the serial number
// in the response, appear under no key.
const ApduDecodeCase decodeCases[] = {
    {"IndividualAddressWrite", makeApduFrame<IndividualAddressWrite>, {0x00, 0xC0, 0x11, 0x05},
        {{"apci", u16(192)}, {"new_address", u16(0x1105)}}},
    // the low bits of byte 1 are part of the 10-bit value
    {"IndividualAddressWrite", makeApduFrame<IndividualAddressWrite>, {0x00, 0xC3, 0x11, 0x05},
        {{"apci", u16(195)}, {"new_address", u16(0x1105)}}},
    {"IndividualAddressRead", makeApduFrame<IndividualAddressRead>, {0x01, 0x00}, {{"apci", u16(256)}}},
    {"IndividualAddressResponse", makeApduFrame<IndividualAddressResponse>, {0x01, 0x40, 0x12}, {{"apci", u16(320)}}},
    {"IndividualAddressSerialNumberRead", makeApduFrame<IndividualAddressSerialNumberRead>,
        {0x03, 0xDC, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04}, {{"apci", u16(988)}, {"serial_number", bytes(serial)}}},
    {"IndividualAddressSerialNumberResponse", makeApduFrame<IndividualAddressSerialNumberResponse>,
        {0x03, 0xDD, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 0x11, 0x22, 0x33, 0x44},
        {{"apci", u16(989)}, {"serial_number", bytes(serial)}}},
    {"IndividualAddressSerialNumberWrite", makeApduFrame<IndividualAddressSerialNumberWrite>,
        {0x03, 0xDE, 0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00},
        {{"apci", u16(990)}, {"serial_number", bytes(serial)}, {"new_address", u16(4660)}}},
};
INSTANTIATE_TEST_SUITE_P(IndividualAddress, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// Pads a two-byte header with 0x5A up to the frame size, so that a class case can show that
// initialize leaves the rest alone. The size must be at least that of the head, because resize
// would cut a longer one.
std::vector<uint8_t> filled(std::vector<uint8_t> head, size_t size)
{
    head.resize(size, 0x5A);
    return head;
}

// Here initialize overwrites the whole of byte 1: 0xFF 0xFF becomes 0xFD 0x00 for the read. The
// serial number response requires 12 bytes although its last key ends at 8.
const ApduClassCase classCases[] = {
    {"IndividualAddressRead", makeApduFrame<IndividualAddressRead>, 2, {{"apci", 2}}, {0xFF, 0xFF}, {0xFD, 0x00}},
    {"IndividualAddressResponse", makeApduFrame<IndividualAddressResponse>, 2, {{"apci", 2}}, {0xFF, 0xFF},
        {0xFD, 0x40}},
    {"IndividualAddressSerialNumberRead", makeApduFrame<IndividualAddressSerialNumberRead>, 8,
        {{"apci", 2}, {"serial_number", 8}}, filled({0xFF, 0xFF}, 8), filled({0xFF, 0xDC}, 8)},
    {"IndividualAddressSerialNumberResponse", makeApduFrame<IndividualAddressSerialNumberResponse>, 12,
        {{"apci", 2}, {"serial_number", 8}}, filled({0xFF, 0xFF}, 12), filled({0xFF, 0xDD}, 12)},
    {"IndividualAddressSerialNumberWrite", makeApduFrame<IndividualAddressSerialNumberWrite>, 14,
        {{"apci", 2}, {"serial_number", 8}, {"new_address", 10}}, filled({0xFF, 0xFF}, 14), filled({0xFF, 0xDE}, 14)},
    {"IndividualAddressWrite", makeApduFrame<IndividualAddressWrite>, 4, {{"apci", 2}, {"new_address", 4}},
        {0xFF, 0xFF, 0x11, 0x05}, {0xFC, 0xC0, 0x11, 0x05}},
};
INSTANTIATE_TEST_SUITE_P(IndividualAddress, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
