#ifndef Lumora_Frame_Ip_NestedProperties_INCLUDED
#define Lumora_Frame_Ip_NestedProperties_INCLUDED

#include "frame/Buffer.h"
#include "utility/PropertyCollection.h"

#include <string>

namespace lumora {
namespace frame {
namespace ip {

/// Describes frame into a new collection through its virtual toProperties,
/// then merges that into properties under prefix: key k becomes
/// "<prefix>.<k>", inserted only where properties has no value yet. Nothing
/// is merged when describing throws; the exception goes to the caller.
void addNestedProperties(utility::PropertyCollection& properties, const std::string& prefix, const Buffer& frame);

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
