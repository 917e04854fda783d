#ifndef Lumora_Services_AddressExtraction_INCLUDED
#define Lumora_Services_AddressExtraction_INCLUDED

#include <Poco/Dynamic/Var.h>

#include <cstdint>

namespace lumora {
namespace services {

/// The 16-bit KNX address that value names. Accepted forms, in this order:
/// an integer (a bool counts) within 0 to 65535; a text "0x..." read as
/// hexadecimal; a text with "/" or "." read as a group (group true) or
/// individual address text ("1/2/3", "1.1.1"); else a decimal text in which
/// "," may separate thousands. Texts are cut to 16 bits.
/// Throws ServicesException (0x2000) "Could not extract address: " and the
/// reason's display text. Callable from any thread.
uint16_t extractAddress(const Poco::Dynamic::Var& value, bool group);

/// extractAddress with group false.
uint16_t extractIndividualAddress(const Poco::Dynamic::Var& value);

} // namespace services
} // namespace lumora

#endif
