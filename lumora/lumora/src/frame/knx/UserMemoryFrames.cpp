/*
 * Defines the user memory services as constant layouts bound to their classes by macro lines. The
 * read, response and write share a header and a default byte count; the bit-wise write has its own
 * field list, since it divides byte 2 differently.
 */
#include "frame/knx/UserMemoryFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// Two fields share byte 2: 0x2C means address extension 2 and number 12. Four bits limit the
// number to 15.
const std::vector<ApduField> userMemoryHeader{
    // key, offset, bytes, shift, mask, kind
    {"address_extension", 2, 1, 4, 0x0F, ApduValue::uint8},
    {"number", 2, 1, 0, 0x0F, ApduValue::uint8},
    {"address", 3, 2, 0, 0xFFFF, ApduValue::uint16},
};

const ApduField userMemoryData{"data", 5, 0, 0, 0, ApduValue::rest};

// number 1; the address extension keeps its bits
const std::vector<ApduWrite> userMemoryDefaults{{2, 0x0F, 0x01}};

// Here the number fills byte 2 and can reach 255. No default write is given, so initialize does
// not preset it.
const ApduLayout userMemoryBitWrite{"UserMemoryBitWrite", 5, ApciForm::tenBit, apci::A_USER_MEMORY_BIT_WRITE,
    {
        {"number", 2, 1, 0, 0xFF, ApduValue::uint8},
        {"address", 3, 2, 0, 0xFFFF, ApduValue::uint16},
        userMemoryData,
    }};

// The default touches the low four bits: a byte 2 of 0x20 becomes 0x21 on initialize.
const ApduLayout userMemoryRead{"UserMemoryRead", 5, ApciForm::tenBit, apci::A_USER_MEMORY_READ, userMemoryHeader, userMemoryDefaults};

const ApduLayout userMemoryResponse{"UserMemoryResponse", 5, ApciForm::tenBit, apci::A_USER_MEMORY_RESPONSE,
    joinFields(userMemoryHeader, {userMemoryData}), userMemoryDefaults};

const ApduLayout userMemoryWrite{"UserMemoryWrite", 5, ApciForm::tenBit, apci::A_USER_MEMORY_WRITE,
    joinFields(userMemoryHeader, {userMemoryData}), userMemoryDefaults};

} // namespace

LUMORA_KNX_APDU_FRAME(UserMemoryBitWrite, userMemoryBitWrite)
LUMORA_KNX_APDU_FRAME(UserMemoryRead, userMemoryRead)
LUMORA_KNX_APDU_FRAME(UserMemoryResponse, userMemoryResponse)
LUMORA_KNX_APDU_FRAME(UserMemoryWrite, userMemoryWrite)

} // namespace knx
} // namespace frame
} // namespace lumora
