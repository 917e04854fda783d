/*
 * Describes the property value read, response and write as tables for the frame classes defined at
 * the end. The three share one header and one set of default writes; response and write add the
 * element data that follows. The header packs element count and start index into bytes 4-5, so
 * code touching one must preserve the other.
 */
#include "frame/knx/PropertyValueFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// nr_of_elem and start_index both use byte 4. Bytes 0x21 0x05 give 2 elements from the upper
// nibble and start index 0x105, which is 261.
const std::vector<ApduField> propertyValueHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_index", 2, 1, 0, 0xFF, ApduValue::uint8},
    {"property_id", 3, 1, 0, 0xFF, ApduValue::uint8},
    {"nr_of_elem", 4, 1, 4, 0x0F, ApduValue::uint8},
    {"start_index", 4, 2, 0, 0x0FFF, ApduValue::uint16},
};

// nr_of_elem 1, start_index 1
const std::vector<ApduWrite> propertyValueDefaults{{4, 0xF0, 0x10}, {4, 0x0F, 0x00}, {5, 0xFF, 0x01}};

// After the default writes byte 4 is 0x10 and byte 5 is 0x01. Object index and property id are not
// among them and have to be set separately.
const ApduLayout propertyValueRead{"PropertyValueRead", 6, ApciForm::tenBit, apci::A_PROPERTY_VALUE_READ,
    propertyValueHeader, propertyValueDefaults};

// The data starts right at the minimum length, so a 6-byte frame is valid and has empty data.
const ApduLayout propertyValueResponse{"PropertyValueResponse", 6, ApciForm::tenBit, apci::A_PROPERTY_VALUE_RESPONSE,
    joinFields(propertyValueHeader, {{"data", 6, 0, 0, 0, ApduValue::rest}}), propertyValueDefaults};

const ApduLayout propertyValueWrite{"PropertyValueWrite", 6, ApciForm::tenBit, apci::A_PROPERTY_VALUE_WRITE,
    joinFields(propertyValueHeader, {{"data", 6, 0, 0, 0, ApduValue::rest}}), propertyValueDefaults};

} // namespace

LUMORA_KNX_APDU_FRAME(PropertyValueRead, propertyValueRead)
LUMORA_KNX_APDU_FRAME(PropertyValueResponse, propertyValueResponse)
LUMORA_KNX_APDU_FRAME(PropertyValueWrite, propertyValueWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
