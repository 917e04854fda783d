/*
 * Describes the property description read and its response as field tables that drive the frame
 * classes defined at the end. The response repeats the read's three address bytes and appends the
 * packed description, so a change to the shared header moves both services.
 */
#include "frame/knx/PropertyDescriptionFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Defined before the layouts because both are built from it during static initialization.
const std::vector<ApduField> propertyDescriptionHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_index", 2, 1, 0, 0xFF, ApduValue::uint8},
    {"property_id", 3, 1, 0, 0xFF, ApduValue::uint8},
    {"property_index", 4, 1, 0, 0xFF, ApduValue::uint8},
};

const ApduLayout propertyDescriptionRead{"PropertyDescriptionRead", 5, ApciForm::tenBit, apci::A_PROPERTY_DESCRIPTION_READ,
    propertyDescriptionHeader};

// The shift is applied before the mask, so masks are written for the shifted value. Byte 5 = 0x91
// gives write_enabled 1 and type 17, and bit 6 belongs to no field. Bytes 6-7 = 0x00 0x0A give 10
// elements; the top four bits of byte 6 are masked off. Byte 8 = 0x32 gives read level 3 and write
// level 2.
const ApduLayout propertyDescriptionResponse{"PropertyDescriptionResponse", 9, ApciForm::tenBit, apci::A_PROPERTY_DESCRIPTION_RESPONSE,
    joinFields(propertyDescriptionHeader,
        {
            {"write_enabled", 5, 1, 7, 0x01, ApduValue::uint8},
            {"type", 5, 1, 0, 0x3F, ApduValue::uint8},
            {"max_nr_of_elem", 6, 2, 0, 0x0FFF, ApduValue::uint16},
            {"read_level_access", 8, 1, 4, 0x0F, ApduValue::uint8},
            {"write_level_access", 8, 1, 0, 0x0F, ApduValue::uint8},
        })};

} // namespace

LUMORA_KNX_APDU_FRAME(PropertyDescriptionRead, propertyDescriptionRead)
LUMORA_KNX_APDU_FRAME(PropertyDescriptionResponse, propertyDescriptionResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
