/*
 * Describes the router memory and router status services as tables for the frame classes defined
 * at the end. The memory services share a number and address header, to which response and write
 * add data; the status services consist of one function byte after the APCI. No layout lists
 * default writes, so initialize sets the APCI and the caller supplies the remaining bytes.
 */
#include "frame/knx/RouterFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Copied into the memory layouts during static initialization, so it has to come first. Address
// bytes 0x12 0x34 read as 0x1234.
const std::vector<ApduField> routerMemoryHeader{
    // key, offset, bytes, shift, mask, kind
    {"number", 2, 1, 0, 0xFF, ApduValue::uint8},
    {"address", 3, 2, 0, 0xFFFF, ApduValue::uint16},
};

// Runs from byte 5 to the end of the frame, whatever the number field holds; the table does not
// tie the two together. At the 5-byte minimum it is empty.
const ApduField routerMemoryData{"data", 5, 0, 0, 0, ApduValue::rest};
const ApduField routerFunction{"function", 2, 1, 0, 0xFF, ApduValue::uint8};

// Takes the header unchanged, so a read names the range but has no data key.
const ApduLayout routerMemoryRead{"RouterMemoryRead", 5, ApciForm::tenBit, apci::A_ROUTER_MEMORY_READ, routerMemoryHeader};

const ApduLayout routerMemoryResponse{"RouterMemoryResponse", 5, ApciForm::tenBit, apci::A_ROUTER_MEMORY_RESPONSE,
    joinFields(routerMemoryHeader, {routerMemoryData})};

const ApduLayout routerMemoryWrite{"RouterMemoryWrite", 5, ApciForm::tenBit, apci::A_ROUTER_MEMORY_WRITE,
    joinFields(routerMemoryHeader, {routerMemoryData})};

// The three status layouts differ in name and APCI alone. Their minimum of 3 covers the function
// byte at offset 2, and bytes after it have no field.
const ApduLayout routerStatusRead{"RouterStatusRead", 3, ApciForm::tenBit, apci::A_ROUTER_STATUS_READ, {routerFunction}};
const ApduLayout routerStatusResponse{"RouterStatusResponse", 3, ApciForm::tenBit, apci::A_ROUTER_STATUS_RESPONSE, {routerFunction}};
const ApduLayout routerStatusWrite{"RouterStatusWrite", 3, ApciForm::tenBit, apci::A_ROUTER_STATUS_WRITE, {routerFunction}};

} // namespace

LUMORA_KNX_APDU_FRAME(RouterMemoryRead, routerMemoryRead)
LUMORA_KNX_APDU_FRAME(RouterMemoryResponse, routerMemoryResponse)
LUMORA_KNX_APDU_FRAME(RouterMemoryWrite, routerMemoryWrite)
LUMORA_KNX_APDU_FRAME(RouterStatusRead, routerStatusRead)
LUMORA_KNX_APDU_FRAME(RouterStatusResponse, routerStatusResponse)
LUMORA_KNX_APDU_FRAME(RouterStatusWrite, routerStatusWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
