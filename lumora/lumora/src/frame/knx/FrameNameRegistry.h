#ifndef Lumora_FrameKnx_FrameNameRegistry_INCLUDED
#define Lumora_FrameKnx_FrameNameRegistry_INCLUDED

#include "frame/FrameNameTable.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace frame {
namespace knx {

/// The knx frame-name registry: the 121 knx frame types (application services,
/// cEMI management messages and frame parts such as ControlField1, NPDU, TPDU
/// and SCF) with their fixed ids 1 to 121, on which the knx field catalogue
/// switches. Ids are local to this registry.
class FrameNameRegistry : public FrameNameTable
{
public:
    /// The process's one registry, built on the first call (thread-safe: one
    /// caller builds it, every caller gets the same object). When building
    /// fails for lack of memory the exception leaves this call and the next
    /// call builds it again. Never changed afterwards; destroyed at exit.
    static const FrameNameRegistry& instance();

private:
    FrameNameRegistry();
};

/// The knx application services by name with their service codes in the form
/// of the APDU factory key (the 4-bit APCI for the codes 0 to 2, 8 to 10 and
/// 12 to 14, 6 and 7 for ADC read and response, otherwise the 10-bit APCI):
/// 99 pairs in registry id order, without the 22 frame types that are no
/// application services. A new list on every call; keeps no state.
std::vector<std::pair<std::string, uint16_t>> getFrameNames();

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
