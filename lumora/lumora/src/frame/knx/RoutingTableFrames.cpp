/*
 * Holds the routing table services of a router as constant layouts, with a macro line per class
 * that ties the class to its layout. A layout gives the frame name, minimum length, APCI and
 * fields, so a change to the wire format is made in these tables and not in handwritten parsing
 * code.
 */
#include "frame/knx/RoutingTableFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Must stay above the layouts that use it, because objects at namespace scope in a file are
// initialized from top to bottom.
const std::vector<ApduField> routingTableHeader{
    // key, offset, bytes, shift, mask, kind
    {"number", 2, 1, 0, 0xFF, ApduValue::uint8},
    {"address", 3, 2, 0, 0xFFFF, ApduValue::uint16},
};

const ApduField routingTableData{"data", 5, 0, 0, 0, ApduValue::rest};

const ApduLayout routingTableOpen{"RoutingTableOpen", 2, ApciForm::tenBit, apci::A_ROUTING_TABLE_OPEN, {}};

const ApduLayout routingTableRead{"RoutingTableRead", 5, ApciForm::tenBit, apci::A_ROUTING_TABLE_READ, routingTableHeader};

const ApduLayout routingTableResponse{"RoutingTableResponse", 5, ApciForm::tenBit, apci::A_ROUTING_TABLE_RESPONSE,
    joinFields(routingTableHeader, {routingTableData})};

const ApduLayout routingTableWrite{"RoutingTableWrite", 5, ApciForm::tenBit, apci::A_ROUTING_TABLE_WRITE,
    joinFields(routingTableHeader, {routingTableData})};

} // namespace

LUMORA_KNX_APDU_FRAME(RoutingTableOpen, routingTableOpen)
LUMORA_KNX_APDU_FRAME(RoutingTableRead, routingTableRead)
LUMORA_KNX_APDU_FRAME(RoutingTableResponse, routingTableResponse)
LUMORA_KNX_APDU_FRAME(RoutingTableWrite, routingTableWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
