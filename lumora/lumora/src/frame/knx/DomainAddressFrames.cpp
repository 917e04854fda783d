/*
 * Defines the KNX application messages that read, write and report domain addresses as constant
 * data tables. Each layout gives a frame's name, length, APCI code and fields at fixed offsets,
 * and the macro lines at the end pair each layout with a class. Several layouts share an APCI code
 * and differ in length or in a type byte.
 */
#include "frame/knx/DomainAddressFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField plAddress{"domain_address", 2, 2, 0, 0xFFFF, ApduValue::uint16};
// Fields of kind bytes carry shift 0 and mask 0; numeric ones have a mask as wide as the field,
// such as 0xFFFF for 2 bytes.
const ApduField rfAddress{"domain_address", 2, 6, 0, 0, ApduValue::bytes};
const ApduField serialNumber{"serial_number", 2, 6, 0, 0, ApduValue::bytes};
// Offset 8 follows from the serial number in front, which starts at 2 and takes 6 bytes.
const ApduField serialPlAddress{"domain_address", 8, 2, 0, 0xFFFF, ApduValue::uint16};
const ApduField serialRfAddress{"domain_address", 8, 6, 0, 0, ApduValue::bytes};
const ApduField multicastAddress{"multicast_address", 8, 4, 0, 0xFFFFFFFF, ApduValue::uint32};

// The length is where the last field ends: 2 + 2 = 4 here and 2 + 6 = 8 for RF. Both writes use
// one APCI code, so the length sets them apart. The field constants must stay above the layouts,
// since objects in one source file are initialized in order of definition.
const ApduLayout writePl{"DomainAddressWritePl", 4, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_WRITE, {plAddress}};
const ApduLayout writeRf{"DomainAddressWriteRf", 8, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_WRITE, {rfAddress}};
const ApduLayout read{"DomainAddressRead", 2, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_READ, {}};
const ApduLayout responsePl{"DomainAddressResponsePl", 4, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_RESPONSE, {plAddress}};
const ApduLayout responseRf{"DomainAddressResponseRf", 8, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_RESPONSE, {rfAddress}};

// Shares its APCI code with the type 1 read; the last list ties byte 2 to 0 here and to 1 there.
const ApduLayout selectiveType0Read{"DomainAddressSelectiveType0Read", 7, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SELECTIVE_READ,
    {
        {"type", 2, 1, 0, 0xFF, ApduValue::uint8},
        {"domain_address_base", 3, 1, 0, 0xFF, ApduValue::uint8},
        {"individual_address_start", 4, 2, 0, 0xFFFF, ApduValue::uint16},
        {"individual_address_range", 6, 1, 0, 0xFF, ApduValue::uint8},
    },
    {{2, 0xFF, 0}}}; // type 0

// Two 6-byte addresses at 3 and 9 put the reserved byte at 15, which makes the length 16.
const ApduLayout selectiveType1Read{"DomainAddressSelectiveType1Read", 16, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SELECTIVE_READ,
    {
        {"type", 2, 1, 0, 0xFF, ApduValue::uint8},
        {"domain_address_start", 3, 6, 0, 0, ApduValue::bytes},
        {"domain_address_end", 9, 6, 0, 0, ApduValue::bytes},
        {"reserved", 15, 1, 0, 0xFF, ApduValue::uint8},
    },
    {{2, 0xFF, 1}, {15, 0xFF, 0}}}; // type 1, reserved 0

const ApduLayout serialNumberRead{"DomainAddressSerialNumberRead", 8, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_READ, {serialNumber}};

const ApduLayout serialNumberResponsePl{"DomainAddressSerialNumberResponsePl", 10, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE,
    {serialNumber, serialPlAddress}};
const ApduLayout serialNumberResponseRf{"DomainAddressSerialNumberResponseRf", 14, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE,
    {serialNumber, serialRfAddress}};
// The key runs from 13 to 28, so the length is 29, against 10 for PL and 14 for RF under the same
// APCI code.
const ApduLayout serialNumberResponseIp{"DomainAddressSerialNumberResponseIp", 29, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE,
    {
        serialNumber,
        multicastAddress,
        {"routing_security_version", 12, 1, 0, 0xFF, ApduValue::uint8},
        {"backbone_key", 13, 16, 0, 0, ApduValue::bytes},
    }};

const ApduLayout serialNumberWritePl{"DomainAddressSerialNumberWritePl", 10, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE,
    {serialNumber, serialPlAddress}};
const ApduLayout serialNumberWriteRf{"DomainAddressSerialNumberWriteRf", 14, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE,
    {serialNumber, serialRfAddress}};
// Ends after the multicast address, 8 + 4 = 12, without the version and key of the IP response.
const ApduLayout serialNumberWriteIp{"DomainAddressSerialNumberWriteIp", 12, ApciForm::tenBit, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE,
    {serialNumber, multicastAddress}};

} // namespace

// All layouts have the same type, so the compiler cannot tell a wrong pairing by type; check both
// names when adding a line.
LUMORA_KNX_APDU_FRAME(DomainAddressWritePl, writePl)
LUMORA_KNX_APDU_FRAME(DomainAddressWriteRf, writeRf)
LUMORA_KNX_APDU_FRAME(DomainAddressRead, read)
LUMORA_KNX_APDU_FRAME(DomainAddressResponsePl, responsePl)
LUMORA_KNX_APDU_FRAME(DomainAddressResponseRf, responseRf)
LUMORA_KNX_APDU_FRAME(DomainAddressSelectiveType0Read, selectiveType0Read)
LUMORA_KNX_APDU_FRAME(DomainAddressSelectiveType1Read, selectiveType1Read)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberRead, serialNumberRead)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberResponsePl, serialNumberResponsePl)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberResponseRf, serialNumberResponseRf)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberResponseIp, serialNumberResponseIp)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberWritePl, serialNumberWritePl)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberWriteRf, serialNumberWriteRf)
LUMORA_KNX_APDU_FRAME(DomainAddressSerialNumberWriteIp, serialNumberWriteIp)

} // namespace knx
} // namespace frame
} // namespace lumora
