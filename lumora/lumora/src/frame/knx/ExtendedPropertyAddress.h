#ifndef Lumora_Frame_Knx_ExtendedPropertyAddress_INCLUDED
#define Lumora_Frame_Knx_ExtendedPropertyAddress_INCLUDED

// The address that the extended property and function-property services put
// after their 10-bit APCI, as rows of the application frame engine:
//
//   bytes 2-3              "interface_object_type"  16 bits
//   byte 4, byte 5 b7-4    "object_instance"        12 bits
//   byte 5 b3-0, byte 6    "property_id"            12 bits
//
// Used by the extended function property, property description and property
// value frames. Functions rather than shared constants, so that the layouts
// of those families, built during static initialisation of their own source
// files, never see rows of another file that are not yet built.

#include "frame/knx/ApduLayout.h"

#include <initializer_list>
#include <vector>

namespace lumora {
namespace frame {
namespace knx {

/// The three address rows followed by tail.
std::vector<ApduField> extendedPropertyAddress(std::initializer_list<ApduField> tail = {});

/// The initialisation writes of the address (object instance 1, property id 1;
/// the interface object type keeps its bytes) followed by tail.
std::vector<ApduWrite> extendedPropertyAddressDefaults(std::initializer_list<ApduWrite> tail = {});

} // namespace knx
} // namespace frame
} // namespace lumora

#endif
