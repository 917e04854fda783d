#ifndef Ravo2_GatewayFamily_INCLUDED
#define Ravo2_GatewayFamily_INCLUDED

#include <array>
#include <cstddef>
#include <cstdint>

namespace ravo2 {

/// The values that identify the Solvane R7x gateway family, kept in this one
/// place: the maker's KNX manufacturer code (carried by the gateway's
/// bus-monitor reports), the manufacturer codes under which gateways of the
/// family are accepted, the application ids of the family's gateway
/// programs, and the guard that the gateway checks before it deletes its
/// secure devices. The session, the services, the report decoder and the
/// simulated gateway all take them from here.
namespace family {

/// The maker's own KNX manufacturer code.
constexpr uint16_t MANUFACTURER_CODE = 0x01B4;

/// The six manufacturer codes under which a gateway of the family is
/// accepted; the maker's own code is one of them.
constexpr std::array<uint16_t, 6> ACCEPTED_MANUFACTURER_CODES = {0x01B4, 0x0083, 0x00C5, 0x0107, 0x0131, 0x0160};

/// The five consecutive application ids of the family's gateway programs, in
/// ascending order: "Solvane R70", "Solvane R72", "Solvane R74", then the
/// two security-capable applications.
constexpr std::array<uint16_t, 5> APPLICATION_IDS = {0x5A10, 0x5A11, 0x5A12, 0x5A13, 0x5A14};
constexpr std::size_t FIRST_SECURITY_CAPABLE_APPLICATION = 3;

/// The lowest device version (PID_VERSION) with channel security data and
/// secure devices.
constexpr uint16_t FIRST_SECURITY_CAPABLE_VERSION = 0x0803;

/// The four data bytes of the command on the secure-device property that
/// deletes every secure device of the gateway.
constexpr std::array<uint8_t, 4> SECURE_DEVICE_CLEAR_GUARD = {0xC1, 0xEA, 0x5D, 0x0A};

} // namespace family
} // namespace ravo2

#endif
