#ifndef Lumora_FrameZebo_ZeboFieldCatalogue_INCLUDED
#define Lumora_FrameZebo_ZeboFieldCatalogue_INCLUDED

#include "frame/FieldLayout.h"

#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace zebo {

/// The field catalogue of the ZEBO object-server frames, for both forms (on
/// its own and over TCP): the service frame, the TCP frame, the
/// configuration-flags byte and the body items, named as in the zebo
/// FrameNameRegistry. Keeps no state; callable from any thread with a map of
/// the caller's own.

/// The fields of the frame type in order; a new list on every call, empty for
/// a name that the registry does not hold (such as "GetServerItem.req").
std::vector<std::string> getFieldNames(const std::string& frameName);

/// Stores the frame type's entries into the map ("bit_size" of every field,
/// display mode "hex" of "config_flags" and "state", the enumeration of
/// "transmit_priority"), inserting or replacing single entries; nothing for an
/// unknown name.
void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes);

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
