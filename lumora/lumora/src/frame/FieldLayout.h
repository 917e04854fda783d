#ifndef Lumora_Frame_FieldLayout_INCLUDED
#define Lumora_Frame_FieldLayout_INCLUDED

#include <Poco/Dynamic/Var.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace lumora {
namespace frame {

/// The field catalogues describe each frame type by a constant table with one
/// row per field, in frame order (the most significant bits of a byte
/// first). The field list and the attribute entries of a frame type are both
/// read from its rows, so the two always agree.
///
/// Field attribute map: keyed by field name, a dot and an attribute name
/// ("apci.bit_size", "channel_nr.enum.1.key"). Every value is a text except
/// "enum.count", which is an int. Storing inserts or replaces single entries
/// and never removes any.
using FieldAttributeMap = std::map<std::string, Poco::Dynamic::Var>;

/// One named value of an enumerated field: display text and value as decimal text.
struct FieldEnumEntry
{
    const char* key;
    const char* value;
};

/// The named values of an enumerated field.
struct FieldEnumeration
{
    const FieldEnumEntry* entries;
    int count;
};

/// Display hints of a field, or-ed into FieldSpec::flags.
enum FieldFlag : unsigned int
{
    FIELD_HEX = 1u,                ///< "prefered_display_mode" = "hex"
    FIELD_HIDDEN = 2u,             ///< "visible" = "False"
    FIELD_INDIVIDUAL_ADDRESS = 4u  ///< "knx_address.is_individual" = "True"
};

/// One field of a frame type. Members after bitSize may be left out (zero):
/// no hints, no length bounds, no suffix, no enumeration.
struct FieldSpec
{
    const char* name;
    const char* bitSize;                   ///< "1" ... "65536", or "-1" for a variable length
    unsigned int flags = 0;                        ///< FieldFlag bits
    const char* min = nullptr;                     ///< least byte count of a "-1" field
    const char* max = nullptr;                     ///< greatest byte count, set together with min
    const char* suffix = nullptr;                  ///< unit appended to the shown value
    const FieldEnumeration* enumeration = nullptr; ///< named values
};

/// The rows of one frame type (a view of a constant array).
struct FieldLayout
{
    const FieldSpec* fields;
    std::size_t count;
};

/// A layout over a whole constant array of rows.
template <std::size_t N>
constexpr FieldLayout layoutOf(const FieldSpec (&fields)[N])
{
    return FieldLayout{fields, N};
}

/// An enumeration over a whole constant array of entries.
template <std::size_t N>
constexpr FieldEnumeration enumerationOf(const FieldEnumEntry (&entries)[N])
{
    return FieldEnumeration{entries, static_cast<int>(N)};
}

/// The registry's id of the frame-type name when the table has a row for it,
/// otherwise 0 (names outside the registry, and ids beyond the table).
/// Registry is one of the per-protocol FrameNameRegistry classes.
template <typename Registry>
std::size_t registryIdWithin(std::size_t tableSize, const std::string& frameName)
{
    const int id = Registry::instance().lookup(frameName);
    return id > 0 && static_cast<std::size_t>(id) < tableSize ? static_cast<std::size_t>(id) : 0;
}

/// The row of a catalogue table indexed by the registry's id, whose row 0
/// stands for names outside the registry; an id beyond the table also gets
/// row 0.
template <typename Registry, std::size_t N>
const FieldLayout& layoutByRegistryId(const FieldLayout (&table)[N], const std::string& frameName)
{
    return table[registryIdWithin<Registry>(N, frameName)];
}

/// Appends the layout's field names, in row order, to names.
void appendFieldNames(const FieldLayout& layout, std::vector<std::string>& names);

/// The layout's field names in row order, as a new list.
std::vector<std::string> fieldNames(const FieldLayout& layout);

/// Stores every entry that the layout's rows define into the map ("bit_size"
/// of every field, then the field's enumeration, hints, bounds and suffix),
/// inserting or replacing single keys. An allocation failure propagates and
/// leaves the entries stored so far.
void storeFieldAttributes(const FieldLayout& layout, FieldAttributeMap& attributes);

} // namespace frame
} // namespace lumora

#endif
