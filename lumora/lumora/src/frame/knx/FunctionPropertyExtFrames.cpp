/*
 * Describes three extended function property services as constant tables and hands each one to
 * LUMORA_KNX_APDU_FRAME with its class. The tables differ in name, minimum length, APCI and
 * fields, while the address part and its defaults come from shared helpers.
 */
#include "frame/knx/FunctionPropertyExtFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ExtendedPropertyAddress.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduLayout command{"FunctionPropertyExtCommand", 7, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_EXT_COMMAND,
    extendedPropertyAddress({{"data", 7, 0, 0, 0, ApduValue::rest}}), extendedPropertyAddressDefaults()};

const ApduLayout stateRead{"FunctionPropertyExtStateRead", 7, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_EXT_STATE_READ,
    extendedPropertyAddress({{"data", 7, 0, 0, 0, ApduValue::rest}}), extendedPropertyAddressDefaults()};

// The return code is mandatory, so the minimum is one byte more than for the other two: an 8-byte
// frame has a code and empty data.
const ApduLayout stateResponse{"FunctionPropertyExtStateResponse", 8, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_EXT_STATE_RESPONSE,
    extendedPropertyAddress({
        {"return_code", 7, 1, 0, 0xFF, ApduValue::uint8},
        {"data", 8, 0, 0, 0, ApduValue::rest},
    }),
    extendedPropertyAddressDefaults()};

} // namespace

LUMORA_KNX_APDU_FRAME(FunctionPropertyExtCommand, command)
LUMORA_KNX_APDU_FRAME(FunctionPropertyExtStateRead, stateRead)
LUMORA_KNX_APDU_FRAME(FunctionPropertyExtStateResponse, stateResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
