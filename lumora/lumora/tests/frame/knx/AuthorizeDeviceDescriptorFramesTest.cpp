/*
 * Checks KNX authorize and device descriptor frame classes through two tables of raw bytes, which
 * feed parameterized suites shared with other APDU tests. The first table pairs input bytes with
 * the properties they should yield. The second pairs bytes before and after a class sets its
 * service code, so it shows which bits must survive.
 */
#include "frame/knx/AuthorizeDeviceDescriptorFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

// The authorize services use a ten-bit code: 0x43D1 & 0x3FF = 0x3D1 = 977. The descriptor services
// use four bits above a six-bit type, so 0x033F splits into 0x033F >> 6 = 12 and 0x3F = 63.
const ApduDecodeCase decodeCases[] = {
    {"AuthorizeResponse", makeApduFrame<AuthorizeResponse>, {0x03, 0xD2, 0x00}, {{"apci", u16(978)}, {"level", u8(0)}}},
    // byte 3 goes undescribed
    {"AuthorizeResponse", makeApduFrame<AuthorizeResponse>, {0x03, 0xD2, 0x0F, 0x55},
        {{"apci", u16(978)}, {"level", u8(15)}}},
    // TPCI bits leave "apci" alone; the reserved byte 2 has no key
    {"AuthorizeRequest", makeApduFrame<AuthorizeRequest>, {0x43, 0xD1, 0xAA, 0x11, 0x22, 0x33, 0x44},
        {{"apci", u16(977)}, {"key", u32(0x11223344)}}},
    {"AuthorizeRequest", makeApduFrame<AuthorizeRequest>, {0x03, 0xD1, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x77, 0x88},
        {{"apci", u16(977)}, {"key", u32(0xFF000001)}}},
    {"DeviceDescriptorRead", makeApduFrame<DeviceDescriptorRead>, {0x03, 0x00},
        {{"apci", u16(12)}, {"descriptor_type", u8(0)}}},
    {"DeviceDescriptorRead", makeApduFrame<DeviceDescriptorRead>, {0x03, 0x02},
        {{"apci", u16(12)}, {"descriptor_type", u8(2)}}},
    // no "device_descriptor" for a read, whatever its length
    {"DeviceDescriptorRead", makeApduFrame<DeviceDescriptorRead>, {0x03, 0x3F, 0x07, 0xB0},
        {{"apci", u16(12)}, {"descriptor_type", u8(63)}}},
    // the service code is not checked: the bits found are described
    {"DeviceDescriptorRead", makeApduFrame<DeviceDescriptorRead>, {0x03, 0x41},
        {{"apci", u16(13)}, {"descriptor_type", u8(1)}}},
    {"DeviceDescriptorResponse", makeApduFrame<DeviceDescriptorResponse>, {0x03, 0x40},
        {{"apci", u16(13)}, {"descriptor_type", u8(0)}, {"device_descriptor", bytes({})}}},
    {"DeviceDescriptorResponse", makeApduFrame<DeviceDescriptorResponse>, {0x03, 0x40, 0x07, 0xB0},
        {{"apci", u16(13)}, {"descriptor_type", u8(0)}, {"device_descriptor", bytes({0x07, 0xB0})}}},
};
// Class names repeat in the table and gtest rejects duplicate test names, so the name generator
// has to tell such rows apart by more than the name.
INSTANTIATE_TEST_SUITE_P(AuthorizeDeviceDescriptor, ApduDecodeTest, testing::ValuesIn(decodeCases),
    apduCaseName<ApduDecodeCase>);

// The number beside a key is the frame length that field needs: "key" fills bytes 3 to 6, hence 7.
// Setting the code must keep the six bits above it, so 0xFC 0x00 becomes 0xFF 0xD1. For a
// descriptor response, 0x85 becomes 0x45: the top two bits change and type 5 stays.
const ApduClassCase classCases[] = {
    {"AuthorizeRequest", makeApduFrame<AuthorizeRequest>, 7, {{"apci", 2}, {"key", 7}},
        {0xFC, 0x00, 0xAA, 0x11, 0x22, 0x33, 0x44}, {0xFF, 0xD1, 0xAA, 0x11, 0x22, 0x33, 0x44}},
    {"AuthorizeResponse", makeApduFrame<AuthorizeResponse>, 3, {{"apci", 2}, {"level", 3}},
        {0x40, 0x00, 0x09}, {0x43, 0xD2, 0x09}},
    // the descriptor type in byte 1 bits 5-0 stays
    {"DeviceDescriptorRead", makeApduFrame<DeviceDescriptorRead>, 2, {{"apci", 2}, {"descriptor_type", 2}},
        {0x00, 0x85}, {0x03, 0x05}},
    {"DeviceDescriptorResponse", makeApduFrame<DeviceDescriptorResponse>, 2,
        {{"apci", 2}, {"descriptor_type", 2}, {"device_descriptor", 2, true}},
        {0x00, 0x85, 0x07, 0xB0}, {0x03, 0x45, 0x07, 0xB0}},
};
INSTANTIATE_TEST_SUITE_P(AuthorizeDeviceDescriptor, ApduClassTest, testing::ValuesIn(classCases),
    apduCaseName<ApduClassCase>);

} // namespace
