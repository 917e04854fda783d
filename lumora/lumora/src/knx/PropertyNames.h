#ifndef Lumora_Knx_PropertyNames_INCLUDED
#define Lumora_Knx_PropertyNames_INCLUDED

#include <cstdint>
#include <string>

namespace lumora {
namespace knx {

/// Names of KNX interface-object properties, interface object types and
/// property datatypes. Pure; never throw; callable from any thread. The
/// fallback is returned (copied) where the tables have no entry.

/// Name of the property: identifiers 0 to 50 from the table common to all
/// object types, above 200 "User Property", 51 to 200 from the object type's
/// own table (object types 0, 3, 6 to 9, 11 and 13 to 19 have one).
std::string getPropertyName(uint16_t objectType, uint16_t propertyId, const std::string& fallback);

/// Short name of the interface object type ("Dev", "Addr" ... "RF") for the
/// standard types 0 to 19 except 5 and 12; "User" above 5000.
std::string getObjectTypeName(uint16_t objectType, const std::string& fallback);

/// Short name of the property datatype ("Ctrl", "UChar", "Gen01" ... "Func").
std::string getPropertyDataTypeName(uint8_t pdt, const std::string& fallback);

} // namespace knx
} // namespace lumora

#endif
