#ifndef Lumora_Frame_Knx_MessageCode_INCLUDED
#define Lumora_Frame_Knx_MessageCode_INCLUDED

// The cEMI message codes (byte 0 of a cEMI message) that the SDK acts on,
// each defined here once: the frames, the formatter telegrams, the kernel,
// the stack, the port filters and the tests name a message by these
// constants. The name registry (knx/MessageCodes.h) gives the texts of these
// and of every other known code.

#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {
namespace mc {

// Link layer.
constexpr uint8_t L_RAW_REQ = 0x10;
constexpr uint8_t L_DATA_REQ = 0x11;
constexpr uint8_t L_POLL_DATA_REQ = 0x13;
constexpr uint8_t L_POLL_DATA_CON = 0x25;
constexpr uint8_t L_DATA_IND = 0x29;
constexpr uint8_t L_BUSMON_IND = 0x2B;
constexpr uint8_t L_RAW_IND = 0x2D;
constexpr uint8_t L_DATA_CON = 0x2E;
constexpr uint8_t L_RAW_CON = 0x2F;

// Local transport layer.
constexpr uint8_t T_DATA_CONNECTED_REQ = 0x41;
constexpr uint8_t T_CONNECT_REQ = 0x43;
constexpr uint8_t T_DISCONNECT_REQ = 0x44;
constexpr uint8_t T_DATA_INDIVIDUAL_REQ = 0x4A;
constexpr uint8_t T_DATA_CONNECTED_IND = 0x89;
constexpr uint8_t T_DATA_INDIVIDUAL_IND = 0x94;

// Local indications of an interface about itself.
constexpr uint8_t CONNECT_IND = 0xD5;
constexpr uint8_t DISCONNECT_IND = 0xD7;
// Local device management.
constexpr uint8_t M_RESET_IND = 0xF0;
constexpr uint8_t M_RESET_REQ = 0xF1;
constexpr uint8_t M_PROP_WRITE_CON = 0xF5;
constexpr uint8_t M_PROP_WRITE_REQ = 0xF6;
constexpr uint8_t M_PROP_INFO_IND = 0xF7;
constexpr uint8_t M_FUNC_PROP_COMMAND_REQ = 0xF8;
constexpr uint8_t M_FUNC_PROP_STATE_READ_REQ = 0xF9;
constexpr uint8_t M_FUNC_PROP_COMMAND_CON = 0xFA;
constexpr uint8_t M_PROP_READ_CON = 0xFB;
constexpr uint8_t M_PROP_READ_REQ = 0xFC;

} // namespace mc
} // namespace knx
} // namespace frame
} // namespace lumora

#endif
