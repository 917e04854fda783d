/*
 * Defines seven manufacturer-specific user messages that differ in name and APCI but share one
 * field, the uninterpreted bytes behind the APCI. Each message has a layout and a macro line that
 * binds it to its class, so adding one takes both, plus a class declaration in the header.
 */
#include "frame/knx/UserMessageManufacturerFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField content{"data", 2, 0, 0, 0, ApduValue::rest};

// A minimum of 2 covers just the APCI, so a message without content is accepted and leaves no
// bytes for "data".
const ApduLayout userMessageManufacturer0{"UserMessageManufacturer0", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_0, {content}};
const ApduLayout userMessageManufacturer1{"UserMessageManufacturer1", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_1, {content}};
const ApduLayout userMessageManufacturer2{"UserMessageManufacturer2", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_2, {content}};
const ApduLayout userMessageManufacturer3{"UserMessageManufacturer3", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_3, {content}};
const ApduLayout userMessageManufacturer4{"UserMessageManufacturer4", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_4, {content}};
const ApduLayout userMessageManufacturer5{"UserMessageManufacturer5", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_5, {content}};
const ApduLayout userMessageManufacturer6{"UserMessageManufacturer6", 2, ApciForm::tenBit, apci::A_USER_MESSAGE_MANUFACTURER_6, {content}};

} // namespace

// The seven layouts have the same type, so the compiler would not notice a class paired with its
// neighbour's layout; the frame would then carry the wrong APCI. Keep the numbers on both sides
// equal.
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
