#ifndef Lumora_Utility_PropertyAttributes_INCLUDED
#define Lumora_Utility_PropertyAttributes_INCLUDED

#include "utility/PropertyCollection.h"

#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace utility {

/// Attribute helpers: each stores or reads "<key>.<attribute name>" in the
/// collection's attribute map. Getters never fail for an absent attribute.

using EnumEntries = std::vector<std::pair<std::string, unsigned int>>;

void setPropertyAttribute(PropertyCollection& properties, const std::string& key,
    const std::string& attribute, const Poco::Dynamic::Var& value);
Poco::Dynamic::Var getPropertyAttribute(const PropertyCollection& properties, const std::string& key,
    const std::string& attribute, const Poco::Dynamic::Var& defaultValue);

void setPropertyDescription(PropertyCollection& properties, const std::string& key, const std::string& text);
/// Throws Poco::BadCastException when the attribute holds no text.
std::string getPropertyDescription(const PropertyCollection& properties, const std::string& key,
    const std::string& defaultText);
void setPropertyAdditionalDescription(PropertyCollection& properties, const std::string& key, const std::string& text);
void setPropertyVisible(PropertyCollection& properties, const std::string& key, bool visible);
bool isPropertyVisible(const PropertyCollection& properties, const std::string& key);
void setPropertyReadOnly(PropertyCollection& properties, const std::string& key, bool readOnly);
bool isPropertyReadOnly(const PropertyCollection& properties, const std::string& key);
void setPropertyMin(PropertyCollection& properties, const std::string& key, unsigned int min);
void setPropertyMax(PropertyCollection& properties, const std::string& key, unsigned int max);
void setPropertyWriteableMode(PropertyCollection& properties, const std::string& key, unsigned int mode);
void setPropertySpecialEnum(PropertyCollection& properties, const std::string& key, const std::string& name);
void setPropertyIsIndividualAddress(PropertyCollection& properties, const std::string& key, bool individual);
/// "enum.count", then "enum.<i>.key" and "enum.<i>.value" per entry.
void setPropertyEnum(PropertyCollection& properties, const std::string& key, const EnumEntries& entries);
/// "flag.count", then "flag.<i>" per name.
void setPropertyFlags(PropertyCollection& properties, const std::string& key, const std::vector<std::string>& names);

} // namespace utility
} // namespace lumora

#endif
