#ifndef Ravo2_GatewayProperties_INCLUDED
#define Ravo2_GatewayProperties_INCLUDED

#include <cstdint>

namespace ravo2 {

/// The gateway's remote configuration: properties of interface object 6,
/// plus the device properties of object 0 that the session reads. Multi-byte
/// numbers in property data are big-endian; element n is the one at start
/// index n (elements count from 1); for channel properties element c + 1 is
/// channel c.
namespace property {

constexpr uint8_t OBJECT_INDEX = 6;
constexpr uint8_t DEVICE_OBJECT_INDEX = 0;

// Object 0. These are KNX's standard device-object property ids; the SDK
// names none of them, so the gateway's map carries the ones it reads.
constexpr uint8_t PID_SERIAL_NUMBER = 11;      // 1 element of 6 bytes
constexpr uint8_t SERIAL_NUMBER_SIZE = 6;
constexpr uint8_t PID_MANUFACTURER_ID = 12;    // 1 element of 2 bytes
constexpr uint8_t PID_VERSION = 25;            // 1 element of 2 bytes
constexpr uint8_t PID_DOWNLOAD_COUNTER = 30;   // 1 element of 2 bytes

// Object 6.
constexpr uint8_t DEVICE_CONFIGURATION = 51;   // 1 element of 10 bytes
constexpr uint8_t DEVICE_CONFIGURATION_SIZE = 10;
constexpr uint8_t REMAINING_CYCLES = 52;       // 1 element of 1 byte
constexpr uint8_t ID_BASE = 53;                // 1 element of 4 bytes
constexpr uint8_t ID_BASE_SIZE = 4;
constexpr uint8_t DEVICE_NAME = 54;            // 30 elements of 1 byte
constexpr uint8_t DEVICE_NAME_SIZE = 30;
constexpr uint8_t CHANNEL_MODE = 80;           // channel attributes 80 + bit of the attribute mask
constexpr uint8_t CHANNEL_TITLE_1 = 81;
constexpr uint8_t CHANNEL_RORG = 82;
constexpr uint8_t CHANNEL_FUNC = 83;
constexpr uint8_t CHANNEL_TYPE = 84;
constexpr uint8_t CHANNEL_MAX_LINKS = 85;
constexpr uint8_t CHANNEL_ICON = 86;
constexpr uint8_t CHANNEL_TITLE_2 = 87;
constexpr uint8_t CHANNEL_FLAGS = 88;
constexpr uint32_t ALL_CHANNEL_ATTRIBUTES = 0x1FF;   // mode to flags
constexpr uint32_t BASIC_CHANNEL_ATTRIBUTES = 0x7F;  // mode to icon (applications without flags)
constexpr uint8_t CHANNEL_LINKS = 101;         // 101 + channel, element n = link n (4 bytes)
constexpr uint8_t LINK_SIZE = 4;
constexpr uint8_t MAX_CHANNELS = 32;
constexpr uint8_t REMOTE_COMMAND = 155;        // function property
constexpr uint8_t SECURE_DEVICES = 156;        // function property
constexpr uint8_t CHANNEL_SECURITY = 157;      // function property

/// A function-property return code of 0 is the gateway's refusal; every
/// other code is success.
constexpr uint8_t RETURN_CODE_REFUSED = 0;

// Records of the security function properties, sent in parts of at most
// PART_SIZE bytes, each request led by [index + 1, part].
constexpr uint8_t PART_SIZE = 10;
constexpr uint8_t KEY_SIZE = 16;
constexpr uint8_t RLC_SIZE = 4;
constexpr uint8_t ENO_ID_SIZE = 4;
constexpr uint8_t CHANNEL_RECORD_SIZE = 20;    // key, RLC
constexpr uint8_t CHANNEL_RECORD_PARTS = 2;
constexpr uint8_t DEVICE_RECORD_SIZE = 25;     // EnOcean id, SLF, RLC, key
constexpr uint8_t DEVICE_RECORD_PARTS = 3;

} // namespace property

/// The remote commands: function property REMOTE_COMMAND of object 6 with
/// the five bytes [command, parameter, 0, 0, 0]. Channel and slot numbers in
/// a parameter count from 1.
namespace command {

constexpr uint8_t REMOTE_MODE = 0;       // parameter: LEAVE, ENTER or KEEP_ALIVE
constexpr uint8_t SELECT_CHANNEL = 1;    // parameter: channel + 1
constexpr uint8_t LEARN_ADD = 2;         // parameter 0: learn mode; slot + 1: send that slot's link
constexpr uint8_t LEARN_DELETE = 3;      // parameter 0
constexpr uint8_t DELETE_ALL_LINKS = 4;  // parameter ON: every link of the selected channel
constexpr uint8_t LEAVE_LEARN = 5;       // parameter 0
constexpr uint8_t BUS_MONITOR = 225;     // parameter OFF or ON

// Parameters of REMOTE_MODE.
constexpr uint8_t LEAVE = 0;
constexpr uint8_t ENTER = 1;
constexpr uint8_t KEEP_ALIVE = 2;

// Parameters of BUS_MONITOR and DELETE_ALL_LINKS.
constexpr uint8_t OFF = 0;
constexpr uint8_t ON = 1;

} // namespace command
} // namespace ravo2

#endif
