#ifndef Lumora_Knx_MaskVersion_INCLUDED
#define Lumora_Knx_MaskVersion_INCLUDED

#include <cstdint>
#include <map>
#include <string>

namespace lumora {
namespace knx {

/// Knowledge about KNX mask versions (device descriptor type 0): names, the
/// memory-mapped BCU class, how the programming mode is reached and where the
/// address table lies in memory. Stateless free functions over one constant
/// table; callable from any thread.

/// Long name of the mask version ("Twisted Pair BCU 1.0"); "Unknown" for a
/// code without an entry. Never throws.
std::string maskVersionToString(uint16_t maskVersion);

/// Short name of the mask version ("TP BCU 1.0"); "Unknown" for a code without
/// an entry. Never throws.
std::string maskVersionToShortString(uint16_t maskVersion);

/// Enters the short names of the 36 mask versions that the KNX port offers as
/// enumeration texts (0x20F0 among them, entered as "Unknown"). Entries of
/// other codes stay; existing entries of these codes are replaced.
void maskVersionShortNames(std::map<uint32_t, std::string>& names);

/// True for the memory-mapped BCU interfaces (0x0010 to 0x0013, 0x0020,
/// 0x0021, 0x0025, 0x0310, 0x1012, 0x1013, 0x1310, 0x2310).
bool isBcuMaskVersion(uint16_t maskVersion);

/// How the programming mode is realised: 1 a property of the device object,
/// 2 a byte in the device's memory, 0 unknown.
int getProgModeRealisationType(uint16_t maskVersion);

/// Memory address of the address-table length byte.
/// Throws Poco::Exception "Memory address of address table length: Unsupported
/// mask version" (code 0) for a mask version without such an address.
uint16_t getAddressTableLengthAddress(uint16_t maskVersion);

/// Memory address of the individual address.
/// Throws the same Poco::Exception as getAddressTableLengthAddress for a mask
/// version without such an address.
uint16_t getIndividualAddressAddress(uint16_t maskVersion);

} // namespace knx
} // namespace lumora

#endif
