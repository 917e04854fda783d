#ifndef Lumora_Tests_Support_ApciCodes_INCLUDED
#define Lumora_Tests_Support_ApciCodes_INCLUDED

#include <cstdint>

namespace lumora {
namespace test {
namespace apci {

/// The application-layer service codes (10-bit APCI) that the scripted
/// devices and the tests send and answer, written once so every test spells
/// them alike.
constexpr uint16_t A_INDIVIDUAL_ADDRESS_READ = 0x100;
constexpr uint16_t A_INDIVIDUAL_ADDRESS_RESPONSE = 0x140;
constexpr uint16_t A_MEMORY_READ = 0x200;
constexpr uint16_t A_MEMORY_RESPONSE = 0x240;
constexpr uint16_t A_MEMORY_WRITE = 0x280;
constexpr uint16_t A_FUNCTION_PROPERTY_COMMAND = 0x2C7;
constexpr uint16_t A_FUNCTION_PROPERTY_STATE_READ = 0x2C8;
constexpr uint16_t A_FUNCTION_PROPERTY_STATE_RESPONSE = 0x2C9;
constexpr uint16_t A_DEVICE_DESCRIPTOR_READ = 0x300;
constexpr uint16_t A_DEVICE_DESCRIPTOR_RESPONSE = 0x340;
constexpr uint16_t A_PROPERTY_VALUE_READ = 0x3D5;
constexpr uint16_t A_PROPERTY_VALUE_RESPONSE = 0x3D6;

} // namespace apci
} // namespace test
} // namespace lumora

#endif
