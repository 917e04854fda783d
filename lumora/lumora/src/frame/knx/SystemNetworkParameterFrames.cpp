/*
 * Defines the system network parameter read, response and write through constant layouts that
 * share a header of object type and property id. The read also has typed accessors, which decode
 * the same bytes by hand, so a change to the header layout has to be made in both places.
 */
#include "frame/knx/SystemNetworkParameterFrames.h"

#include "frame/knx/ApciCode.h"
#include "frame/knx/ApduLayout.h"

namespace lumora {
namespace frame {
namespace knx {

namespace {

// The property id straddles two bytes: 0x12 0x34 is read as 0x1234, and the shift by 4 leaves
// 0x123. The low four bits of byte 5 belong to no field.
const std::vector<ApduField> systemNetworkParameterHeader{
    // key, offset, bytes, shift, mask, kind
    {"object_type", 2, 2, 0, 0xFFFF, ApduValue::uint16},
    {"pid", 4, 2, 4, 0x0FFF, ApduValue::uint16},
};

const ApduLayout systemNetworkParameterRead{"SystemNetworkParameterRead", 6, ApciForm::tenBit, apci::A_SYSTEM_NETWORK_PARAMETER_READ,
    joinFields(systemNetworkParameterHeader, {{"test_info", 6, 0, 0, 0, ApduValue::rest}})};

// Differs from the read and the write in its key for the trailing bytes, besides name and APCI.
const ApduLayout systemNetworkParameterResponse{"SystemNetworkParameterResponse", 6, ApciForm::tenBit, apci::A_SYSTEM_NETWORK_PARAMETER_RESPONSE,
    joinFields(systemNetworkParameterHeader, {{"test_info_response", 6, 0, 0, 0, ApduValue::rest}})};

const ApduLayout systemNetworkParameterWrite{"SystemNetworkParameterWrite", 6, ApciForm::tenBit, apci::A_SYSTEM_NETWORK_PARAMETER_WRITE,
    joinFields(systemNetworkParameterHeader, {{"test_info", 6, 0, 0, 0, ApduValue::rest}})};

} // namespace

LUMORA_KNX_APDU_FRAME(SystemNetworkParameterRead, systemNetworkParameterRead)
LUMORA_KNX_APDU_FRAME(SystemNetworkParameterResponse, systemNetworkParameterResponse)
LUMORA_KNX_APDU_FRAME(SystemNetworkParameterWrite, systemNetworkParameterWrite)

uint16_t SystemNetworkParameterRead::getObjectType() const
{
    return static_cast<uint16_t>((getByte(2) << 8) | getByte(3));
}

uint16_t SystemNetworkParameterRead::getPid() const
{
    // byte 5 is read first so that a frame of 5 bytes fails before any value is built
    const uint8_t low = getByte(5);
    // Gives the same result as the layout's shift and mask: 0x12 and 0x34 become 0x120 | 0x3 =
    // 0x123.
    return static_cast<uint16_t>((getByte(4) << 4) | (low >> 4));
}

Buffer SystemNetworkParameterRead::getTestInfo() const
{
    return getBuffer(6);
}

} // namespace knx
} // namespace frame
} // namespace lumora
