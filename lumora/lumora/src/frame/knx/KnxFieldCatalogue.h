#ifndef Lumora_FrameKnx_KnxFieldCatalogue_INCLUDED
#define Lumora_FrameKnx_KnxFieldCatalogue_INCLUDED

#include "frame/FieldLayout.h"

#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace knx {

/// The knx field catalogue: for each knx frame type, named as the frame names
/// itself under "frame.name", its fields in frame order and each field's
/// width, enumeration texts and display hints (attribute keys as in
/// FieldLayout.h). Frame types are found through the knx FrameNameRegistry.
/// Keeps no state; callable from any thread with a map of the caller's own.

/// The fields of the frame type in frame order; a new list on every call.
/// Beside the registry's 121 types, "AdditionalInfo" gives the repeated group
/// "#_info" and "GenericAdditionalInfo" gives "type", "length", "info"; any
/// other name gives an empty list. Never throws for an unknown name.
std::vector<std::string> getFieldNames(const std::string& frameName);

/// Stores the attribute set of the frame type into the map (inserting or
/// replacing single entries, never removing any). Nothing is stored for a name
/// outside the registry, "AdditionalInfo" and "GenericAdditionalInfo" included.
void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes);

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
