/*
 * Defines the four extended memory frames as data: field descriptions and default writes are
 * combined into one layout per service, and the macro at the end ties each class to its layout.
 * The constants are initialized from top to bottom, so fields and defaults must stand above the
 * layouts that use them.
 */
#include "frame/knx/MemoryExtFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// key, offset, bytes, shift, mask, kind
const ApduField number{"number", 2, 1, 0, 0xFF, ApduValue::uint8};
const ApduField returnCode{"return_code", 2, 1, 0, 0xFF, ApduValue::uint8};
// Bytes 0x01 0x23 0x45 read as 0x012345.
const ApduField address{"address", 3, 3, 0, 0xFFFFFF, ApduValue::uint32}; // 24 bits
const ApduField data{"data", 6, 0, 0, 0, ApduValue::rest};

// Each entry is offset, mask and value; the mask 0xFF replaces the whole byte.
const std::vector<ApduWrite> requestDefaults{{2, 0xFF, 1}}; // number 1
const std::vector<ApduWrite> responseDefaults{{2, 0xFF, 0}}; // return code 0

const ApduLayout memoryExtWrite{"MemoryExtWrite", 6, ApciForm::tenBit, apci::A_MEMORY_EXT_WRITE, {number, address, data},
    requestDefaults};
const ApduLayout memoryExtWriteResponse{"MemoryExtWriteResponse", 6, ApciForm::tenBit, apci::A_MEMORY_EXT_WRITE_RESPONSE,
    {returnCode, address, data}, responseDefaults};
// No data field is listed, so bytes after the address do not appear as "data".
const ApduLayout memoryExtRead{"MemoryExtRead", 6, ApciForm::tenBit, apci::A_MEMORY_EXT_READ, {number, address}, requestDefaults};
const ApduLayout memoryExtReadResponse{"MemoryExtReadResponse", 6, ApciForm::tenBit, apci::A_MEMORY_EXT_READ_RESPONSE,
    {returnCode, address, data}, responseDefaults};

} // namespace

LUMORA_KNX_APDU_FRAME(MemoryExtWrite, memoryExtWrite)
LUMORA_KNX_APDU_FRAME(MemoryExtWriteResponse, memoryExtWriteResponse)
LUMORA_KNX_APDU_FRAME(MemoryExtRead, memoryExtRead)
LUMORA_KNX_APDU_FRAME(MemoryExtReadResponse, memoryExtReadResponse)

} // namespace knx
} // namespace frame
} // namespace lumora
