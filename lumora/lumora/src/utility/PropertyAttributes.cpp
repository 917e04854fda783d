/*
 * Keeps facts about a property, such as its description, visibility or limits, as entries of the
 * collection's attribute map. The setters and getters all go through setPropertyAttribute or
 * getPropertyAttribute, and these build the map key with attributeKey, so the form of the key is
 * settled in one place. Nothing here looks at the property itself, so attributes can be set before
 * it has a value.
 */
#include "utility/PropertyAttributes.h"

#include <Poco/Exception.h>

namespace lumora {
namespace utility {

namespace {

// For the key "frame" and the attribute "enum.count" the result is "frame.enum.count". The reserve
// covers both texts and the dot, so appending does not reallocate.
std::string attributeKey(const std::string& key, const std::string& attribute)
{
    std::string full;
    full.reserve(key.size() + 1 + attribute.size());
    full += key;
    full += '.';
    full += attribute;
    return full;
}

} // namespace

void setPropertyAttribute(PropertyCollection& properties, const std::string& key,
    const std::string& attribute, const Poco::Dynamic::Var& value)
{
    properties.setAttribute(attributeKey(key, attribute), value);
}

Poco::Dynamic::Var getPropertyAttribute(const PropertyCollection& properties, const std::string& key,
    const std::string& attribute, const Poco::Dynamic::Var& defaultValue)
{
    return properties.getAttribute(attributeKey(key, attribute), defaultValue);
}

void setPropertyDescription(PropertyCollection& properties, const std::string& key, const std::string& text)
{
    setPropertyAttribute(properties, key, "description", text);
}

std::string getPropertyDescription(const PropertyCollection& properties, const std::string& key,
    const std::string& defaultText)
{
    // The default goes in as text, so an absent attribute passes the type check below. Only a
    // stored value of another type throws; it is not converted to text.
    Poco::Dynamic::Var value = getPropertyAttribute(properties, key, "description", defaultText);
    if (value.type() != typeid(std::string))
        throw Poco::BadCastException("Can not convert to std::string");
    return value.extract<std::string>();
}

void setPropertyAdditionalDescription(PropertyCollection& properties, const std::string& key, const std::string& text)
{
    setPropertyAttribute(properties, key, "additional_description", text);
}

void setPropertyVisible(PropertyCollection& properties, const std::string& key, bool visible)
{
    setPropertyAttribute(properties, key, "visible", visible);
}

bool isPropertyVisible(const PropertyCollection& properties, const std::string& key)
{
    // A property counts as visible until told otherwise. convert also takes a flag stored as
    // another type, such as the integer 0 for false.
    return getPropertyAttribute(properties, key, "visible", true).convert<bool>();
}

void setPropertyReadOnly(PropertyCollection& properties, const std::string& key, bool readOnly)
{
    setPropertyAttribute(properties, key, "ro", readOnly);
}

bool isPropertyReadOnly(const PropertyCollection& properties, const std::string& key)
{
    // Without the attribute a property counts as writable.
    return getPropertyAttribute(properties, key, "ro", false).convert<bool>();
}

void setPropertyMin(PropertyCollection& properties, const std::string& key, unsigned int min)
{
    // The limit is only recorded; no value is compared with it here.
    setPropertyAttribute(properties, key, "min", min);
}

void setPropertyMax(PropertyCollection& properties, const std::string& key, unsigned int max)
{
    setPropertyAttribute(properties, key, "max", max);
}

void setPropertyWriteableMode(PropertyCollection& properties, const std::string& key, unsigned int mode)
{
    setPropertyAttribute(properties, key, "writeable_mode", mode);
}

void setPropertySpecialEnum(PropertyCollection& properties, const std::string& key, const std::string& name)
{
    setPropertyAttribute(properties, key, "special_enum", name);
}

void setPropertyIsIndividualAddress(PropertyCollection& properties, const std::string& key, bool individual)
{
    // The attribute name has a dot of its own, so the key "dst" leads to
    // "dst.knx_address.is_individual".
    setPropertyAttribute(properties, key, "knx_address.is_individual", individual);
}

void setPropertyEnum(PropertyCollection& properties, const std::string& key, const EnumEntries& entries)
{
    // The count says which indexes are valid. Setting two entries after three leaves the
    // attributes of index 2 in the map, so a reader must stop at the count.
    setPropertyAttribute(properties, key, "enum.count", static_cast<unsigned int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string index = std::to_string(i);
        // For the key "mode", a first entry of "Low" and 3 is stored as "mode.enum.0.key" = "Low"
        // and "mode.enum.0.value" = 3.
        setPropertyAttribute(properties, key, "enum." + index + ".key", entries[i].first);
        setPropertyAttribute(properties, key, "enum." + index + ".value", entries[i].second);
    }
}

void setPropertyFlags(PropertyCollection& properties, const std::string& key, const std::vector<std::string>& names)
{
    // As with the enum entries, the count bounds the valid indexes; the index of a flag is its
    // position in names.
    setPropertyAttribute(properties, key, "flag.count", static_cast<unsigned int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        setPropertyAttribute(properties, key, "flag." + std::to_string(i), names[i]);
}

} // namespace utility
} // namespace lumora
