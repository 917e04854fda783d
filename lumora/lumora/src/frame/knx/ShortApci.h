#ifndef Lumora_FrameKnx_ShortApci_INCLUDED
#define Lumora_FrameKnx_ShortApci_INCLUDED

#include <cstdint>

namespace lumora {
namespace frame {
namespace knx {

/// True when the service of the APCI keeps data in the low bits of the APCI
/// octet: group value response and write, memory read, response and write,
/// device descriptor read and response (six data bits each) and ADC read and
/// response on channels 0 to 7 (three bits). Only bits 9 to 0 (the 10-bit
/// APCI) are looked at. Pure; callable from any thread; never throws.
bool isShortApci(uint16_t apci);

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
