/*
 * Describes the memory services as layout tables that the macro lines connect to their classes.
 * Read, response and write build on one common header and default, while the bit-wise write has
 * its own packed fields.
 */
#include "frame/knx/MemoryFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// The mask 0x3F leaves out the two APCI bits of byte 1: 0x83 gives number 3.
const std::vector<ApduField> memoryHeader{
    // key, offset, bytes, shift, mask, kind
    {"number", 1, 1, 0, 0x3F, ApduValue::uint8},
    {"address", 2, 2, 0, 0xFFFF, ApduValue::uint16},
};

const ApduField memoryData{"data", 4, 0, 0, 0, ApduValue::rest};

// number 1
const std::vector<ApduWrite> memoryDefaults{{1, 0x3F, 0x01}};

// Bytes 0x05 0x23 0x44 give number 1 and address 0x48D1 (0x052344 shifted right by 2, low 16
// bits). No defaults are passed, so initialize does not set a number.
const ApduLayout memoryBitWrite{"MemoryBitWrite", 5, ApciForm::tenBit, apci::A_MEMORY_BIT_WRITE,
    {
        {"number", 2, 1, 2, 0x3F, ApduValue::uint8},
        // address bits 15-14 in byte 2, 13-6 in byte 3, 5-0 in byte 4 bits 7-2
        {"address", 2, 3, 2, 0xFFFF, ApduValue::uint16},
        memoryData,
    }};

const ApduLayout memoryRead{"MemoryRead", 4, ApciForm::fourBit, 8, memoryHeader, memoryDefaults};

// The response is the read's header with the data field appended.
const ApduLayout memoryResponse{"MemoryResponse", 4, ApciForm::fourBit, 9, joinFields(memoryHeader, {memoryData}),
    memoryDefaults};

const ApduLayout memoryWrite{"MemoryWrite", 4, ApciForm::fourBit, 10, joinFields(memoryHeader, {memoryData}),
    memoryDefaults};

} // namespace

LUMORA_KNX_APDU_FRAME(MemoryBitWrite, memoryBitWrite)
LUMORA_KNX_APDU_FRAME(MemoryRead, memoryRead)
LUMORA_KNX_APDU_FRAME(MemoryResponse, memoryResponse)
LUMORA_KNX_APDU_FRAME(MemoryWrite, memoryWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
