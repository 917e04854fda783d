#include "frame/knx/UserMessageManufacturerFrames.h"

#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField content{"data", 2, 0, 0, 0, ApduValue::rest};

const ApduLayout userMessageManufacturer0{"UserMessageManufacturer0", 2, ApciForm::tenBit, 0x2F8, {content}};
const ApduLayout userMessageManufacturer1{"UserMessageManufacturer1", 2, ApciForm::tenBit, 0x2F9, {content}};
const ApduLayout userMessageManufacturer2{"UserMessageManufacturer2", 2, ApciForm::tenBit, 0x2FA, {content}};
const ApduLayout userMessageManufacturer3{"UserMessageManufacturer3", 2, ApciForm::tenBit, 0x2FB, {content}};
const ApduLayout userMessageManufacturer4{"UserMessageManufacturer4", 2, ApciForm::tenBit, 0x2FC, {content}};
const ApduLayout userMessageManufacturer5{"UserMessageManufacturer5", 2, ApciForm::tenBit, 0x2FD, {content}};
const ApduLayout userMessageManufacturer6{"UserMessageManufacturer6", 2, ApciForm::tenBit, 0x2FE, {content}};

} // namespace

LUMORA_KNX_APDU_FRAME(UserMessageManufacturer0, userMessageManufacturer0)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer1, userMessageManufacturer1)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer2, userMessageManufacturer2)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer3, userMessageManufacturer3)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer4, userMessageManufacturer4)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer5, userMessageManufacturer5)
LUMORA_KNX_APDU_FRAME(UserMessageManufacturer6, userMessageManufacturer6)

} // namespace knx
} // namespace frame
} // namespace lumora
