/*
 * Binds the five group value classes to constant layout rows through the macro at the end. The
 * long and short form of a service share one APCI code and differ only in the field they list.
 */
#include "frame/knx/GroupValueFrames.h"

#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField longValue{"data", 2, 0, 0, 0, ApduValue::rest};
// Bits 7-6 of byte 1 belong to the APCI, so the mask has to drop them: 0x81 gives 0x81 & 0x3F = 1.
const ApduField shortValue{"data", 1, 1, 0, 0x3F, ApduValue::uint8};

const ApduLayout groupValueRead{"GroupValueRead", 2, ApciForm::fourBit, 0, {}};
const ApduLayout groupValueResponse{"GroupValueResponse", 2, ApciForm::fourBit, 1, {longValue}};
const ApduLayout groupValueResponseShort{"GroupValueResponseShort", 2, ApciForm::fourBit, 1, {shortValue}};
const ApduLayout groupValueWrite{"GroupValueWrite", 2, ApciForm::fourBit, 2, {longValue}};
const ApduLayout groupValueWriteShort{"GroupValueWriteShort", 2, ApciForm::fourBit, 2, {shortValue}};

} // namespace

LUMORA_KNX_APDU_FRAME(GroupValueRead, groupValueRead)
LUMORA_KNX_APDU_FRAME(GroupValueResponse, groupValueResponse)
LUMORA_KNX_APDU_FRAME(GroupValueResponseShort, groupValueResponseShort)
LUMORA_KNX_APDU_FRAME(GroupValueWrite, groupValueWrite)
LUMORA_KNX_APDU_FRAME(GroupValueWriteShort, groupValueWriteShort)

} // namespace knx
} // namespace frame
} // namespace lumora
