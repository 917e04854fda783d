/*
 * Lists the service codes as distinct compile-time numbers in ascending order, with no logic of
 * its own. The upper four bits of a code are its 4-bit APCI, which a four-bit ApduLayout expects
 * as code >> 6, while a ten-bit layout takes the constant unchanged. Where a service keeps data in
 * the low six bits, a received code equals the constant only after those bits are masked off.
 * Under the upper values 7, 11 and 15 the low bits separate services, so masking there would merge
 * them.
 */
#ifndef Lumora_Frame_Knx_ApciCode_INCLUDED
#define Lumora_Frame_Knx_ApciCode_INCLUDED

// The application-layer service codes (APCI), each defined here once: the
// APDU factory, the frame-name registry, the frame layouts, the formatter
// scaffolds, the services and the tests all name a service by these
// constants. Values are the 10-bit codes as the factory's getApci returns
// them; the services whose low six bits carry data (memory, ADC, device
// descriptor, group value, restart) have those bits zero here.

#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {
namespace apci {

constexpr uint16_t A_GROUP_VALUE_READ = 0x000;
constexpr uint16_t A_GROUP_VALUE_RESPONSE = 0x040;
// 4-bit APCI 2. A write that carries the value 1 in its low six bits arrives as 0x081, and 0x081 &
// 0x3C0 gives 0x080 again.
constexpr uint16_t A_GROUP_VALUE_WRITE = 0x080;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_WRITE = 0x0C0;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_READ = 0x100;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_RESPONSE = 0x140;
constexpr uint16_t A_ADC_READ = 0x180;
// The upper value 7 is shared with the codes from 0x1C8 to 0x1FE below. Channel 7 gives 0x1C7,
// still short of them, whereas channel 8 would read as 0x1C8, a different service; a choice by
// code therefore has to end the channels at 7.
constexpr uint16_t A_ADC_RESPONSE = 0x1C0;
constexpr uint16_t A_SYSTEM_NETWORK_PARAMETER_READ = 0x1C8;
constexpr uint16_t A_SYSTEM_NETWORK_PARAMETER_RESPONSE = 0x1C9;
constexpr uint16_t A_SYSTEM_NETWORK_PARAMETER_WRITE = 0x1CA;
constexpr uint16_t A_PROPERTY_EXT_VALUE_READ = 0x1CC;
constexpr uint16_t A_PROPERTY_EXT_VALUE_RESPONSE = 0x1CD;
constexpr uint16_t A_PROPERTY_EXT_VALUE_WRITE_CON = 0x1CE;
constexpr uint16_t A_PROPERTY_EXT_VALUE_WRITE_CON_RES = 0x1CF;
constexpr uint16_t A_PROPERTY_EXT_VALUE_WRITE_UNCON = 0x1D0;
constexpr uint16_t A_PROPERTY_EXT_VALUE_INFO_REPORT = 0x1D1;
constexpr uint16_t A_PROPERTY_EXT_DESCRIPTION_READ = 0x1D2;
constexpr uint16_t A_PROPERTY_EXT_DESCRIPTION_RESPONSE = 0x1D3;
constexpr uint16_t A_FUNCTION_PROPERTY_EXT_COMMAND = 0x1D4;
constexpr uint16_t A_FUNCTION_PROPERTY_EXT_STATE_READ = 0x1D5;
constexpr uint16_t A_FUNCTION_PROPERTY_EXT_STATE_RESPONSE = 0x1D6;
constexpr uint16_t A_MEMORY_EXT_WRITE = 0x1FB;
constexpr uint16_t A_MEMORY_EXT_WRITE_RESPONSE = 0x1FC;
constexpr uint16_t A_MEMORY_EXT_READ = 0x1FD;
constexpr uint16_t A_MEMORY_EXT_READ_RESPONSE = 0x1FE;
// 4-bit APCIs 8, 9 and 10 for read, response and write; the steps of 0x40 leave six bits free in
// each for data.
constexpr uint16_t A_MEMORY_READ = 0x200;
constexpr uint16_t A_MEMORY_RESPONSE = 0x240;
constexpr uint16_t A_MEMORY_WRITE = 0x280;
// From here to 0x2FE the upper four bits stay 11, so all ten bits must match: masking with 0x3C0
// would turn 0x2C1 and 0x2C7 alike into 0x2C0.
constexpr uint16_t A_USER_MEMORY_READ = 0x2C0;
constexpr uint16_t A_USER_MEMORY_RESPONSE = 0x2C1;
constexpr uint16_t A_USER_MEMORY_WRITE = 0x2C2;
constexpr uint16_t A_USER_MEMORY_BIT_WRITE = 0x2C4;
constexpr uint16_t A_FUNCTION_PROPERTY_COMMAND = 0x2C7;
constexpr uint16_t A_FUNCTION_PROPERTY_STATE_READ = 0x2C8;
constexpr uint16_t A_FUNCTION_PROPERTY_STATE_RESPONSE = 0x2C9;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_0 = 0x2F8;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_1 = 0x2F9;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_2 = 0x2FA;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_3 = 0x2FB;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_4 = 0x2FC;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_5 = 0x2FD;
constexpr uint16_t A_USER_MESSAGE_MANUFACTURER_6 = 0x2FE;
// 0x300 >> 6 is 12 and 0x340 >> 6 is 13, the values the two device descriptor layouts pass.
// Descriptor type 2 makes the received read code 0x302.
constexpr uint16_t A_DEVICE_DESCRIPTOR_READ = 0x300;
constexpr uint16_t A_DEVICE_DESCRIPTOR_RESPONSE = 0x340;
constexpr uint16_t A_RESTART = 0x380;
constexpr uint16_t A_ROUTING_TABLE_OPEN = 0x3C0;
constexpr uint16_t A_ROUTING_TABLE_READ = 0x3C1;
constexpr uint16_t A_ROUTING_TABLE_RESPONSE = 0x3C2;
constexpr uint16_t A_ROUTING_TABLE_WRITE = 0x3C3;
constexpr uint16_t A_ROUTER_MEMORY_READ = 0x3C8;
constexpr uint16_t A_ROUTER_MEMORY_RESPONSE = 0x3C9;
constexpr uint16_t A_ROUTER_MEMORY_WRITE = 0x3CA;
constexpr uint16_t A_ROUTER_STATUS_READ = 0x3CD;
constexpr uint16_t A_ROUTER_STATUS_RESPONSE = 0x3CE;
constexpr uint16_t A_ROUTER_STATUS_WRITE = 0x3CF;
constexpr uint16_t A_MEMORY_BIT_WRITE = 0x3D0;
// Passed unchanged to a ten-bit layout, which splits it into 3 for byte 0 bits 1-0 and 0xD1 for
// byte 1.
constexpr uint16_t A_AUTHORIZE_REQUEST = 0x3D1;
constexpr uint16_t A_AUTHORIZE_RESPONSE = 0x3D2;
constexpr uint16_t A_KEY_WRITE = 0x3D3;
constexpr uint16_t A_KEY_RESPONSE = 0x3D4;
constexpr uint16_t A_PROPERTY_VALUE_READ = 0x3D5;
constexpr uint16_t A_PROPERTY_VALUE_RESPONSE = 0x3D6;
constexpr uint16_t A_PROPERTY_VALUE_WRITE = 0x3D7;
constexpr uint16_t A_PROPERTY_DESCRIPTION_READ = 0x3D8;
constexpr uint16_t A_PROPERTY_DESCRIPTION_RESPONSE = 0x3D9;
constexpr uint16_t A_NETWORK_PARAMETER_READ = 0x3DA;
constexpr uint16_t A_NETWORK_PARAMETER_RESPONSE = 0x3DB;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_READ = 0x3DC;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_RESPONSE = 0x3DD;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_WRITE = 0x3DE;
constexpr uint16_t A_DOMAIN_ADDRESS_WRITE = 0x3E0;
constexpr uint16_t A_DOMAIN_ADDRESS_READ = 0x3E1;
constexpr uint16_t A_DOMAIN_ADDRESS_RESPONSE = 0x3E2;
constexpr uint16_t A_DOMAIN_ADDRESS_SELECTIVE_READ = 0x3E3;
// Lies apart from its read and response codes 0x3DA and 0x3DB, so a write code cannot be computed
// from the read code.
constexpr uint16_t A_NETWORK_PARAMETER_WRITE = 0x3E4;
constexpr uint16_t A_GROUP_PROP_VALUE_READ = 0x3E8;
constexpr uint16_t A_GROUP_PROP_VALUE_RESPONSE = 0x3E9;
constexpr uint16_t A_GROUP_PROP_VALUE_WRITE = 0x3EA;
constexpr uint16_t A_GROUP_PROP_VALUE_INFO_REPORT = 0x3EB;
constexpr uint16_t A_DOMAIN_ADDRESS_SERIAL_NUMBER_READ = 0x3EC;
constexpr uint16_t A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE = 0x3ED;
constexpr uint16_t A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE = 0x3EE;
constexpr uint16_t A_FILE_STREAM_INFO_REPORT = 0x3F0;
constexpr uint16_t A_SECURE_SERVICE = 0x3F1;

} // namespace apci
} // namespace knx
} // namespace frame
} // namespace lumora

#endif
