#ifndef Lumora_FrameUsb_UsbFieldCatalogue_INCLUDED
#define Lumora_FrameUsb_UsbFieldCatalogue_INCLUDED

#include "frame/FieldLayout.h"

#include <string>
#include <vector>

namespace lumora {
namespace frame {
namespace usb {

/// The field catalogue of the KNX USB HID reports: for a frame type named as in the
/// usb FrameNameRegistry, its fields in wire order and each field's width in
/// bits ("bit_size" as decimal text, "-1" for a field that takes the bytes the
/// frame has there). Keeps no state; callable from any thread with a map of
/// the caller's own.

/// The fields of the frame type in wire order; a new list on every call,
/// empty for a name that the registry does not hold. Never throws for an
/// unknown name.
std::vector<std::string> getFieldNames(const std::string& frameName);

/// Stores the "bit_size" entry of each field of the frame type into the map,
/// inserting or replacing single entries; nothing for an unknown name.
void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes);

} // namespace usb
} // namespace frame
} // namespace lumora

#endif
