/*
 * Supplies the domain address frames as data for two shared parameterized suites. The decode rows
 * pair the bytes of an APDU with the properties expected from it. The class rows pair a frame's
 * size and field boundaries with its bytes before and after the service code is written. Several
 * codes are shared by layouts of different length, so the byte counts in the rows matter as much
 * as the values.
 */
#include "frame/knx/DomainAddressFrames.h"
#include "support/ApduFrameTestSuite.h"

#include <gtest/gtest.h>

using namespace lumora::frame::knx;
using namespace lumora::test;

namespace {

using Bytes = std::vector<uint8_t>;

/// count bytes first, first + 1, ...
Bytes run(uint8_t first, size_t count)
{
    // The bytes count upward so that a field read from a wrong offset gives different values. The
    // cast would wrap past 0xFF to 0x00; the highest run here, 16 bytes from 0xA0, ends at 0xAF.
    Bytes result(count);
    for (size_t i = 0; i < count; ++i)
        result[i] = static_cast<uint8_t>(first + i);
    return result;
}

// Appends the parts in order, so a row can mix a spelled-out code with named fields and runs:
// {0x03, 0xEC} and serial give the eight bytes of a serial number read.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// This constant and the next must stay above the tables: objects in one source file are
// initialized in order of definition, and the tables copy these bytes while being built.
const Bytes serial{0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
// Six bytes, where the Pl layouts carry a two-byte domain address that is described as a number.
const Bytes rfDomain{0x11, 0x12, 0x13, 0x14, 0x15, 0x16};

// The service code is the low ten bits of the first two bytes, so 0x47 0xE2 gives 0x3E2 just as
// 0x03 0xE2 does. Numbers are big-endian: 0x12 0x34 is 4660. Some rows are padded to one byte less
// than a larger layout with the same code: 15 bytes against the 16 of the type 1 read, 28 against
// the 29 of the Ip response, 13 against the 14 of the Rf write.
const ApduDecodeCase decodeCases[] = {
    {"DomainAddressRead", makeApduFrame<DomainAddressRead>, {0x03, 0xE1}, {{"apci", u16(993)}}},
    {"DomainAddressWritePl", makeApduFrame<DomainAddressWritePl>, {0x03, 0xE0, 0x12, 0x34},
        {{"apci", u16(0x3E0)}, {"domain_address", u16(4660)}}},
    {"DomainAddressWriteRf", makeApduFrame<DomainAddressWriteRf>, join({{0x03, 0xE0}, rfDomain}),
        {{"apci", u16(0x3E0)}, {"domain_address", bytes(rfDomain)}}},
    {"DomainAddressResponsePl", makeApduFrame<DomainAddressResponsePl>, {0x47, 0xE2, 0xFF, 0xFE},
        {{"apci", u16(0x3E2)}, {"domain_address", u16(0xFFFE)}}},
    {"DomainAddressResponseRf", makeApduFrame<DomainAddressResponseRf>, join({{0x03, 0xE2}, rfDomain, {0x99}}),
        {{"apci", u16(0x3E2)}, {"domain_address", bytes(rfDomain)}}},
    // the "type" byte takes no part in the choice of class: a type-0 read with type 1
    {"DomainAddressSelectiveType0Read", makeApduFrame<DomainAddressSelectiveType0Read>,
        join({{0x03, 0xE3, 0x01, 0x05, 0x12, 0x34, 0x07}, run(0x80, 8)}),
        {{"apci", u16(0x3E3)}, {"type", u8(1)}, {"domain_address_base", u8(5)},
            {"individual_address_start", u16(0x1234)}, {"individual_address_range", u8(7)}}},
    {"DomainAddressSelectiveType1Read", makeApduFrame<DomainAddressSelectiveType1Read>,
        join({{0x03, 0xE3, 0x00}, rfDomain, run(0x21, 6), {0x5A}}),
        {{"apci", u16(0x3E3)}, {"type", u8(0)}, {"domain_address_start", bytes(rfDomain)},
            {"domain_address_end", bytes(run(0x21, 6))}, {"reserved", u8(0x5A)}}},
    {"DomainAddressSerialNumberRead", makeApduFrame<DomainAddressSerialNumberRead>, join({{0x03, 0xEC}, serial}),
        {{"apci", u16(0x3EC)}, {"serial_number", bytes(serial)}}},
    {"DomainAddressSerialNumberResponsePl", makeApduFrame<DomainAddressSerialNumberResponsePl>,
        join({{0x03, 0xED}, serial, {0x12, 0x34}}),
        {{"apci", u16(0x3ED)}, {"serial_number", bytes(serial)}, {"domain_address", u16(0x1234)}}},
    // bytes 14-27 go undescribed
    {"DomainAddressSerialNumberResponseRf", makeApduFrame<DomainAddressSerialNumberResponseRf>,
        join({{0x03, 0xED}, serial, rfDomain, run(0x40, 14)}),
        {{"apci", u16(0x3ED)}, {"serial_number", bytes(serial)}, {"domain_address", bytes(rfDomain)}}},
    {"DomainAddressSerialNumberResponseIp", makeApduFrame<DomainAddressSerialNumberResponseIp>,
        join({{0x03, 0xED}, serial, {0xE0, 0x00, 0x17, 0x0C}, {0x02}, run(0xA0, 16)}),
        {{"apci", u16(0x3ED)}, {"serial_number", bytes(serial)}, {"multicast_address", u32(0xE000170C)},
            {"routing_security_version", u8(2)}, {"backbone_key", bytes(run(0xA0, 16))}}},
    {"DomainAddressSerialNumberWritePl", makeApduFrame<DomainAddressSerialNumberWritePl>,
        join({{0x03, 0xEE}, serial, {0xAB, 0xCD}}),
        {{"apci", u16(0x3EE)}, {"serial_number", bytes(serial)}, {"domain_address", u16(0xABCD)}}},
    {"DomainAddressSerialNumberWriteIp", makeApduFrame<DomainAddressSerialNumberWriteIp>,
        join({{0x03, 0xEE}, serial, {0x00, 0x00, 0x01, 0x02}}),
        {{"apci", u16(0x3EE)}, {"serial_number", bytes(serial)}, {"multicast_address", u32(258)}}},
    // a thirteenth byte changes neither the class nor the keys
    {"DomainAddressSerialNumberWriteIp", makeApduFrame<DomainAddressSerialNumberWriteIp>,
        join({{0x03, 0xEE}, serial, {0x00, 0x00, 0x01, 0x02, 0x33}}),
        {{"apci", u16(0x3EE)}, {"serial_number", bytes(serial)}, {"multicast_address", u32(258)}}},
    {"DomainAddressSerialNumberWriteRf", makeApduFrame<DomainAddressSerialNumberWriteRf>,
        join({{0x03, 0xEE}, serial, rfDomain}),
        {{"apci", u16(0x3EE)}, {"serial_number", bytes(serial)}, {"domain_address", bytes(rfDomain)}}},
};
// gtest needs a distinct name for each parameter, and DomainAddressSerialNumberWriteIp stands in
// two rows, so that text alone is not enough for a test name.
INSTANTIATE_TEST_SUITE_P(DomainAddress, ApduDecodeTest, testing::ValuesIn(decodeCases), apduCaseName<ApduDecodeCase>);

// Each number is the offset just past the field, so a field begins where the one before it ends:
// apci covers bytes 0 and 1, domain_address bytes 2 and 3. The last number equals the size given
// in the class row.
const std::vector<ApduFieldExtent> plFields{{"apci", 2}, {"domain_address", 4}};
const std::vector<ApduFieldExtent> rfFields{{"apci", 2}, {"domain_address", 8}};
// 2 for the code, 6 more for the serial number, then 2 for the domain address make 10; the
// six-byte Rf address below makes 14.
const std::vector<ApduFieldExtent> serialPlFields{{"apci", 2}, {"serial_number", 8}, {"domain_address", 10}};
const std::vector<ApduFieldExtent> serialRfFields{{"apci", 2}, {"serial_number", 8}, {"domain_address", 14}};

// The variants write only the service code: every field byte stays.
const ApduClassCase classCases[] = {
    {"DomainAddressWritePl", makeApduFrame<DomainAddressWritePl>, 4, plFields, {0x00, 0x00, 0x12, 0x34},
        {0x03, 0xE0, 0x12, 0x34}},
    {"DomainAddressWriteRf", makeApduFrame<DomainAddressWriteRf>, 8, rfFields, join({{0xFC, 0xFF}, rfDomain}),
        join({{0xFF, 0xE0}, rfDomain})},
    {"DomainAddressRead", makeApduFrame<DomainAddressRead>, 2, {{"apci", 2}}, {0xFC, 0x00}, {0xFF, 0xE1}},
    {"DomainAddressResponsePl", makeApduFrame<DomainAddressResponsePl>, 4, plFields, {0x44, 0x00, 0x12, 0x34},
        {0x47, 0xE2, 0x12, 0x34}},
    {"DomainAddressResponseRf", makeApduFrame<DomainAddressResponseRf>, 8, rfFields, join({{0x00, 0x00}, rfDomain}),
        join({{0x03, 0xE2}, rfDomain})},
    {"DomainAddressSelectiveType0Read", makeApduFrame<DomainAddressSelectiveType0Read>, 7,
        {{"apci", 2}, {"type", 3}, {"domain_address_base", 4}, {"individual_address_start", 6},
            {"individual_address_range", 7}},
        {0x44, 0x00, 0x05, 0x11, 0x22, 0x33, 0x44}, {0x47, 0xE3, 0x00, 0x11, 0x22, 0x33, 0x44}},
    {"DomainAddressSelectiveType1Read", makeApduFrame<DomainAddressSelectiveType1Read>, 16,
        {{"apci", 2}, {"type", 3}, {"domain_address_start", 9}, {"domain_address_end", 15}, {"reserved", 16}},
        join({{0x44, 0x00, 0x00}, run(0x01, 12), {0xFF}}), join({{0x47, 0xE3, 0x01}, run(0x01, 12), {0x00}})},
    {"DomainAddressSerialNumberRead", makeApduFrame<DomainAddressSerialNumberRead>, 8,
        {{"apci", 2}, {"serial_number", 8}}, join({{0x00, 0x00}, serial}), join({{0x03, 0xEC}, serial})},
    {"DomainAddressSerialNumberResponsePl", makeApduFrame<DomainAddressSerialNumberResponsePl>, 10, serialPlFields,
        join({{0x00, 0x00}, serial, {0x12, 0x34}}), join({{0x03, 0xED}, serial, {0x12, 0x34}})},
    {"DomainAddressSerialNumberResponseRf", makeApduFrame<DomainAddressSerialNumberResponseRf>, 14, serialRfFields,
        join({{0x00, 0x00}, serial, rfDomain}), join({{0x03, 0xED}, serial, rfDomain})},
    {"DomainAddressSerialNumberResponseIp", makeApduFrame<DomainAddressSerialNumberResponseIp>, 29,
        {{"apci", 2}, {"serial_number", 8}, {"multicast_address", 12}, {"routing_security_version", 13},
            {"backbone_key", 29}},
        join({{0x00, 0x00}, serial, run(0x30, 21)}), join({{0x03, 0xED}, serial, run(0x30, 21)})},
    {"DomainAddressSerialNumberWritePl", makeApduFrame<DomainAddressSerialNumberWritePl>, 10, serialPlFields,
        join({{0x00, 0x00}, serial, {0x12, 0x34}}), join({{0x03, 0xEE}, serial, {0x12, 0x34}})},
    {"DomainAddressSerialNumberWriteRf", makeApduFrame<DomainAddressSerialNumberWriteRf>, 14, serialRfFields,
        join({{0x00, 0x00}, serial, rfDomain}), join({{0x03, 0xEE}, serial, rfDomain})},
    {"DomainAddressSerialNumberWriteIp", makeApduFrame<DomainAddressSerialNumberWriteIp>, 12,
        {{"apci", 2}, {"serial_number", 8}, {"multicast_address", 12}},
        join({{0x00, 0x00}, serial, {0xE0, 0x00, 0x17, 0x0C}}), join({{0x03, 0xEE}, serial, {0xE0, 0x00, 0x17, 0x0C}})},
};
// In these rows the code replaces the low ten bits and leaves the upper six: 0xFC 0xFF becomes
// 0xFF 0xE0 for code 0x3E0. The two selective reads change more. Both set their type byte, from
// 0x05 to 0 and from 0x00 to 1, and the type 1 read also clears its reserved byte from 0xFF.
INSTANTIATE_TEST_SUITE_P(DomainAddress, ApduClassTest, testing::ValuesIn(classCases), apduCaseName<ApduClassCase>);

} // namespace
