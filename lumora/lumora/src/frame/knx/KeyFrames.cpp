#include "frame/knx/KeyFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField level{"level", 2, 1, 0, 0xFF, ApduValue::uint8};

const ApduLayout keyResponse{"KeyResponse", 3, ApciForm::tenBit, apci::A_KEY_RESPONSE, {level}};

const ApduLayout keyWrite{"KeyWrite", 7, ApciForm::tenBit, apci::A_KEY_WRITE,
    {level, {"key", 3, 4, 0, 0xFFFFFFFF, ApduValue::uint32}}};

} // namespace

LUMORA_KNX_APDU_FRAME(KeyResponse, keyResponse)
LUMORA_KNX_APDU_FRAME(KeyWrite, keyWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
