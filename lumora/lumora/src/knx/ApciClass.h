#ifndef Lumora_Knx_ApciClass_INCLUDED
#define Lumora_Knx_ApciClass_INCLUDED

#include <cstdint>
#include <string>

namespace lumora {
namespace knx {

/// How an application service travels on the bus, by its 10-bit APCI, and the
/// names of the KNX priorities. Stateless; callable from any thread.
///
/// The APCI is compared exactly: a short service whose data bits are not 0
/// (A_GroupValue_Write with data 1 is 0x081) counts as any other APCI, so
/// callers pass the service's base code.

/// 1 (group addressing) for the services that go to a group or to everybody:
/// group value, individual address, system network parameter, network
/// parameter, individual address by serial number, domain address, group
/// property value and domain address by serial number; 0 (individual
/// addressing) for every other APCI.
uint8_t getAddressTypeForApci(uint16_t apci);

/// 0 (system broadcast) for the system network parameter (0x1C8 to 0x1CA),
/// domain address (0x3E0 to 0x3E3) and domain address by serial number
/// (0x3EC to 0x3EE) services; 1 for every other APCI.
uint8_t getBroadcastFlagForApci(uint16_t apci);

/// Name of the 2-bit priority of control field 1: 0 "System", 1 "Normal",
/// 2 "Urgent", 3 and any other value "Low".
std::string priorityToString(unsigned int priority);

} // namespace knx
} // namespace lumora

#endif
