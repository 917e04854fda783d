/*
 * Defines four group property value services as constant layout tables and binds each to its class
 * through a macro line. One header list supplies the property address to all four, and three of
 * them append the same data field.
 */
#include "frame/knx/GroupPropValueFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Initialized before the layouts that read it, as is the data field below; moving either under
// them would let a layout be built from an object not yet constructed.
const std::vector<ApduField> groupPropValueHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_type", 2, 2, 0, 0xFFFF, ApduValue::uint16},
    {"object_instance", 4, 1, 0, 0xFF, ApduValue::uint8},
    {"property_id", 5, 1, 0, 0xFF, ApduValue::uint8},
};

// Starts at the minimum length of 6, so the shortest valid frame has empty data.
const ApduField groupPropValueData{"data", 6, 0, 0, 0, ApduValue::rest};

const ApduLayout groupPropValueInfoReport{"GroupPropValueInfoReport", 6, ApciForm::tenBit, apci::A_GROUP_PROP_VALUE_INFO_REPORT,
    joinFields(groupPropValueHeader, {groupPropValueData})};

// Uses the header list unchanged, so bytes beyond the property id are not described as data.
const ApduLayout groupPropValueRead{"GroupPropValueRead", 6, ApciForm::tenBit, apci::A_GROUP_PROP_VALUE_READ, groupPropValueHeader};

const ApduLayout groupPropValueResponse{"GroupPropValueResponse", 6, ApciForm::tenBit, apci::A_GROUP_PROP_VALUE_RESPONSE,
    joinFields(groupPropValueHeader, {groupPropValueData})};

const ApduLayout groupPropValueWrite{"GroupPropValueWrite", 6, ApciForm::tenBit, apci::A_GROUP_PROP_VALUE_WRITE,
    joinFields(groupPropValueHeader, {groupPropValueData})};

} // namespace

LUMORA_KNX_APDU_FRAME(GroupPropValueInfoReport, groupPropValueInfoReport)
LUMORA_KNX_APDU_FRAME(GroupPropValueRead, groupPropValueRead)
LUMORA_KNX_APDU_FRAME(GroupPropValueResponse, groupPropValueResponse)
LUMORA_KNX_APDU_FRAME(GroupPropValueWrite, groupPropValueWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
