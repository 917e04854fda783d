/*
 * Describes the three network parameter services as constant tables, from which the macro lines at
 * the end define the frame classes. The services share one header and differ in APCI and in the
 * key given to the trailing test information.
 */
#include "frame/knx/NetworkParameterFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Must stay above the layouts: they copy it while the file's constants are initialized, which
// happens in order of definition. Bytes 2-3 holding 0x00 0x0B give object_type 11.
const std::vector<ApduField> networkParameterHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_type", 2, 2, 0, 0xFFFF, ApduValue::uint16},
    {"pid", 4, 1, 0, 0xFF, ApduValue::uint8},
};

// No default writes are listed, so initialize sets the APCI and leaves the object type, pid and
// test information as they were. A 5-byte frame is accepted and has empty test information.
const ApduLayout networkParameterRead{"NetworkParameterRead", 5, ApciForm::tenBit, apci::A_NETWORK_PARAMETER_READ,
    joinFields(networkParameterHeader, {{"test_info", 5, 0, 0, 0, ApduValue::rest}})};

const ApduLayout networkParameterResponse{"NetworkParameterResponse", 5, ApciForm::tenBit, apci::A_NETWORK_PARAMETER_RESPONSE,
    joinFields(networkParameterHeader, {{"test_info_response", 5, 0, 0, 0, ApduValue::rest}})};

const ApduLayout networkParameterWrite{"NetworkParameterWrite", 5, ApciForm::tenBit, apci::A_NETWORK_PARAMETER_WRITE,
    joinFields(networkParameterHeader, {{"test_info", 5, 0, 0, 0, ApduValue::rest}})};

} // namespace

LUMORA_KNX_APDU_FRAME(NetworkParameterRead, networkParameterRead)
LUMORA_KNX_APDU_FRAME(NetworkParameterResponse, networkParameterResponse)
LUMORA_KNX_APDU_FRAME(NetworkParameterWrite, networkParameterWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
