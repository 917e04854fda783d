/*
 * Turns the constant rows of a layout into a list of field names or into entries of an attribute
 * map. storeFieldAttributes walks the rows, storeField writes the entries of one row, and
 * storeEnumeration adds the named values where a row has them.
 */
#include "frame/FieldLayout.h"

#include <Poco/Format.h>

namespace lumora {
namespace frame {

namespace {

void storeEnumeration(const std::string& field, const FieldEnumeration& enumeration,
    FieldAttributeMap& attributes)
{
    // The count is the one attribute that readers expect as a number.
    attributes[field + ".enum.count"] = enumeration.count;
    // Entry 1 of "channel_nr" gives "channel_nr.enum.1.key" and "channel_nr.enum.1.value". Storing
    // a shorter enumeration over a longer one leaves the higher indexes in the map, so the count
    // decides which apply.
    for (int i = 0; i < enumeration.count; ++i)
    {
        const std::string prefix = Poco::format("%s.enum.%d.", field, i);
        attributes[prefix + "key"] = std::string(enumeration.entries[i].key);
        attributes[prefix + "value"] = std::string(enumeration.entries[i].value);
    }
}

void storeField(const FieldSpec& field, FieldAttributeMap& attributes)
{
    // The name and bit size are required, since a std::string cannot be built from null; the
    // optional pointers are tested and add no key when null.
    const std::string name(field.name);
    attributes[name + ".bit_size"] = std::string(field.bitSize);
    if (field.enumeration)
        storeEnumeration(name, *field.enumeration, attributes);
    // Flags are tested bit by bit and combine: 5 stores both the hex and the individual address
    // hint.
    if (field.flags & FIELD_HEX)
        attributes[name + ".prefered_display_mode"] = std::string("hex");
    if (field.min)
        attributes[name + ".min"] = std::string(field.min);
    if (field.max)
        attributes[name + ".max"] = std::string(field.max);
    if (field.flags & FIELD_HIDDEN)
        attributes[name + ".visible"] = std::string("False");
    if (field.suffix)
        attributes[name + ".suffix"] = std::string(field.suffix);
    if (field.flags & FIELD_INDIVIDUAL_ADDRESS)
        attributes[name + ".knx_address.is_individual"] = std::string("True");
}

} // namespace

void appendFieldNames(const FieldLayout& layout, std::vector<std::string>& names)
{
    // Counts the names already present, because the layout's names are appended behind them.
    names.reserve(names.size() + layout.count);
    for (std::size_t i = 0; i < layout.count; ++i)
        names.emplace_back(layout.fields[i].name);
}

std::vector<std::string> fieldNames(const FieldLayout& layout)
{
    std::vector<std::string> names;
    appendFieldNames(layout, names);
    return names;
}

void storeFieldAttributes(const FieldLayout& layout, FieldAttributeMap& attributes)
{
    for (std::size_t i = 0; i < layout.count; ++i)
        storeField(layout.fields[i], attributes);
}

} // namespace frame
} // namespace lumora
