/*
 * Describes the six individual address services as constant layout rows and binds each row to its
 * class with the macro at the end. A row gives the name, minimum length, APCI form and code, then
 * the fields; three rows share the serial number description. That description stands above the
 * rows because objects of one source file are initialized in order of definition.
 */
#include "frame/knx/IndividualAddressFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField serialNumber{"serial_number", 2, 6, 0, 0, ApduValue::bytes};

const ApduLayout individualAddressRead{"IndividualAddressRead", 2, ApciForm::tenBit, apci::A_INDIVIDUAL_ADDRESS_READ, {}};

const ApduLayout individualAddressResponse{"IndividualAddressResponse", 2, ApciForm::tenBit, apci::A_INDIVIDUAL_ADDRESS_RESPONSE, {}};

const ApduLayout individualAddressSerialNumberRead{"IndividualAddressSerialNumberRead", 8, ApciForm::tenBit, apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_READ,
    {serialNumber}};

const ApduLayout individualAddressSerialNumberResponse{"IndividualAddressSerialNumberResponse", 12,
    ApciForm::tenBit, apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_RESPONSE, {serialNumber}};

// The serial number fills bytes 2-7, so new_address starts at 2 + 6 = 8 and ends at byte 9, inside
// the 14-byte minimum.
const ApduLayout individualAddressSerialNumberWrite{"IndividualAddressSerialNumberWrite", 14, ApciForm::tenBit,
    0x3DE, {serialNumber, {"new_address", 8, 2, 0, 0xFFFF, ApduValue::uint16}}};

const ApduLayout individualAddressWrite{"IndividualAddressWrite", 4, ApciForm::tenBit, apci::A_INDIVIDUAL_ADDRESS_WRITE,
    {{"new_address", 2, 2, 0, 0xFFFF, ApduValue::uint16}}};

} // namespace

LUMORA_KNX_APDU_FRAME(IndividualAddressRead, individualAddressRead)
LUMORA_KNX_APDU_FRAME(IndividualAddressResponse, individualAddressResponse)
LUMORA_KNX_APDU_FRAME(IndividualAddressSerialNumberRead, individualAddressSerialNumberRead)
LUMORA_KNX_APDU_FRAME(IndividualAddressSerialNumberResponse, individualAddressSerialNumberResponse)
LUMORA_KNX_APDU_FRAME(IndividualAddressSerialNumberWrite, individualAddressSerialNumberWrite)
LUMORA_KNX_APDU_FRAME(IndividualAddressWrite, individualAddressWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
