/*
 * Describes the extended property description read and response as tables for the frame classes
 * defined at the end. Both start with the shared extended address, followed by description type
 * and property index, and both use the same default writes. The response then adds its datapoint,
 * size and access fields from byte 9 on.
 */
#include "frame/knx/PropertyExtDescriptionFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ExtendedPropertyAddress.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField descriptionType{"description_type", 7, 1, 4, 0x0F, ApduValue::uint8};
// Overlaps descriptionType in byte 7: the two-byte read starts there and the mask drops the upper
// nibble. Bytes 0x20 0x05 give description type 2 and property index 5.
const ApduField propertyIndex{"property_index", 7, 2, 0, 0x0FFF, ApduValue::uint16};

// description type 0, property index 1
const std::initializer_list<ApduWrite> descriptionDefaults{{7, 0xF0, 0x00}, {7, 0x0F, 0x00}, {8, 0xFF, 0x01}};

// The defaults are offset, mask and value. Byte 7 is written as two nibbles, one per field, and
// byte 8 becomes 1, so the index reads 0x001.
const ApduLayout descriptionRead{"PropertyExtDescriptionRead", 9, ApciForm::tenBit, apci::A_PROPERTY_EXT_DESCRIPTION_READ,
    extendedPropertyAddress({descriptionType, propertyIndex}), extendedPropertyAddressDefaults(descriptionDefaults)};

// Bytes 9-16 have no default writes, so a caller must fill them after initialize. The minimum of
// 17 covers the last field, at byte 16.
const ApduLayout descriptionResponse{"PropertyExtDescriptionResponse", 17, ApciForm::tenBit, apci::A_PROPERTY_EXT_DESCRIPTION_RESPONSE,
    extendedPropertyAddress({
        descriptionType,
        propertyIndex,
        {"main_dpt", 9, 2, 0, 0xFFFF, ApduValue::uint16},
        {"sub_dpt", 11, 2, 0, 0xFFFF, ApduValue::uint16},
        {"write_enabled", 13, 1, 7, 0x01, ApduValue::uint8},
        {"pdt", 13, 1, 0, 0x3F, ApduValue::uint8},
        {"max_nr_of_elem", 14, 2, 0, 0xFFFF, ApduValue::uint16}, // all 16 bits count
        {"read_level_access", 16, 1, 4, 0x0F, ApduValue::uint8},
        {"write_level_access", 16, 1, 0, 0x0F, ApduValue::uint8},
    }),
    extendedPropertyAddressDefaults(descriptionDefaults)};

} // namespace

LUMORA_KNX_APDU_FRAME(PropertyExtDescriptionRead, descriptionRead)
LUMORA_KNX_APDU_FRAME(PropertyExtDescriptionResponse, descriptionResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
