/*
 * Sets out four function property services as constant layout tables, each tied to its class by a
 * macro line at the end. The tables start with the same two-field header and differ in what
 * follows it.
 */
#include "frame/knx/FunctionPropertyFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Must stay above the layouts: namespace-scope objects of one source file are initialized from top
// to bottom, and the layouts read this list while they are built.
const std::vector<ApduField> functionPropertyHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_index", 2, 1, 0, 0xFF, ApduValue::uint8},
    {"property_id", 3, 1, 0, 0xFF, ApduValue::uint8},
};

const ApduLayout functionPropertyCommand{"FunctionPropertyCommand", 4, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_COMMAND,
    joinFields(functionPropertyHeader, {{"data", 4, 0, 0, 0, ApduValue::rest}})};

const ApduLayout functionPropertyStateRead{"FunctionPropertyStateRead", 4, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_STATE_READ,
    joinFields(functionPropertyHeader, {{"data", 4, 0, 0, 0, ApduValue::rest}})};

const ApduLayout functionPropertyStateResponse{"FunctionPropertyStateResponse", 5, ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_STATE_RESPONSE,
    joinFields(functionPropertyHeader,
        {{"return_code", 4, 1, 0, 0xFF, ApduValue::uint8}, {"data", 5, 0, 0, 0, ApduValue::rest}})};

// Has the APCI of the positive response, so the code alone cannot tell the two apart; a 4-byte
// frame ends after the property id and reaches only this minimum.
const ApduLayout functionPropertyStateResponse_Negative{"FunctionPropertyStateResponse_Negative", 4,
    ApciForm::tenBit, apci::A_FUNCTION_PROPERTY_STATE_RESPONSE, functionPropertyHeader};

} // namespace

LUMORA_KNX_APDU_FRAME(FunctionPropertyCommand, functionPropertyCommand)
LUMORA_KNX_APDU_FRAME(FunctionPropertyStateRead, functionPropertyStateRead)
LUMORA_KNX_APDU_FRAME(FunctionPropertyStateResponse, functionPropertyStateResponse)
LUMORA_KNX_APDU_FRAME(FunctionPropertyStateResponse_Negative, functionPropertyStateResponse_Negative)

} // namespace knx
} // namespace frame
} // namespace lumora
