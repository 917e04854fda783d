/*
 * Describes the six extended property value services as tables for the frame classes defined at
 * the end. They share the extended address, element count, start index and default writes, and
 * differ in what follows byte 9: nothing, a return code or element data. The four services with
 * element data come from one helper, so their layouts cannot drift apart.
 */
#include "frame/knx/PropertyExtValueFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ExtendedPropertyAddress.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField elementCount{"nr_of_elem", 7, 1, 0, 0xFF, ApduValue::uint8};
// Uses both bytes in full, high byte first: 0x01 0x02 gives 258.
const ApduField startIndex{"start_index", 8, 2, 0, 0xFFFF, ApduValue::uint16};
// Zero width and mask go with the rest kind, which runs from byte 10 to the end of the frame and
// is empty for a 10-byte frame.
const ApduField elements{"data", 10, 0, 0, 0, ApduValue::rest};

// number of elements 1, start index 1
const std::initializer_list<ApduWrite> valueDefaults{{7, 0xFF, 0x01}, {8, 0xFF, 0x00}, {9, 0xFF, 0x01}};

// Runs during static initialization, so the field constants and valueDefaults it uses must be
// defined above the first call.
ApduLayout withElements(const char* name, uint16_t apci)
{
    return ApduLayout{name, 10, ApciForm::tenBit, apci, extendedPropertyAddress({elementCount, startIndex, elements}),
        extendedPropertyAddressDefaults(valueDefaults)};
}

// Has no data field, so bytes after the start index would not appear under a key of their own.
const ApduLayout valueRead{"PropertyExtValueRead", 10, ApciForm::tenBit, apci::A_PROPERTY_EXT_VALUE_READ,
    extendedPropertyAddress({elementCount, startIndex}), extendedPropertyAddressDefaults(valueDefaults)};
const ApduLayout valueResponse = withElements("PropertyExtValueResponse", 0x1CD);
const ApduLayout valueWriteCon = withElements("PropertyExtValueWriteCon", 0x1CE);
// Byte 10 is a mandatory return code here, which raises the minimum to 11. It has no default write
// and keeps its old value through initialize.
const ApduLayout valueWriteConRes{"PropertyExtValueWriteConRes", 11, ApciForm::tenBit, apci::A_PROPERTY_EXT_VALUE_WRITE_CON_RES,
    extendedPropertyAddress({elementCount, startIndex, {"return_code", 10, 1, 0, 0xFF, ApduValue::uint8}}),
    extendedPropertyAddressDefaults(valueDefaults)};
const ApduLayout valueWriteUnCon = withElements("PropertyExtValueWriteUnCon", 0x1D0);
const ApduLayout valueInfoReport = withElements("PropertyExtValueInfoReport", 0x1D1);

} // namespace

LUMORA_KNX_APDU_FRAME(PropertyExtValueRead, valueRead)
LUMORA_KNX_APDU_FRAME(PropertyExtValueResponse, valueResponse)
LUMORA_KNX_APDU_FRAME(PropertyExtValueWriteCon, valueWriteCon)
LUMORA_KNX_APDU_FRAME(PropertyExtValueWriteConRes, valueWriteConRes)
LUMORA_KNX_APDU_FRAME(PropertyExtValueWriteUnCon, valueWriteUnCon)
LUMORA_KNX_APDU_FRAME(PropertyExtValueInfoReport, valueInfoReport)

} // namespace knx
} // namespace frame
} // namespace lumora
