/*
 * Turns numeric KNX property identifiers, interface object types and property datatypes into
 * display names by searching constant tables. A property lookup first splits by identifier range:
 * the low range uses one shared table, the high range yields one fixed text, and the range between
 * depends on the object type. That middle range tries the numbered runs, whose text is formatted
 * from the identifier, and then up to two tables linked from the object type's row. A miss ends in
 * the caller's fallback text. The tables are only read, so concurrent calls share no mutable
 * state.
 */
#include "knx/PropertyNames.h"

#include "utility/CodeTextTable.h"

#include <Poco/Format.h>

#include <algorithm>
#include <iterator>

namespace lumora {
namespace knx {

namespace {

using utility::CodeText;
using utility::findCodeText;

/// Identifiers up to this one are common to all object types.
const uint16_t LAST_COMMON_PROPERTY = 50;
/// Identifiers above this one are user properties.
const uint16_t LAST_OBJECT_TYPE_PROPERTY = 200;
/// Object types above this one are user object types.
const uint16_t LAST_STANDARD_OBJECT_TYPE = 5000;

// Identifiers 3, 4, 22, 24, 26 and 31 to 50 have no row here and end in the fallback.
const CodeText COMMON_PROPERTIES[] = {
    {0, "Numeration"}, {1, "Interface Object Type"}, {2, "Interface Object Name"}, {5, "Load Control"},
    {6, "Run Control"}, {7, "Table Reference"}, {8, "Service Control"}, {9, "Firmware Revision"},
    {10, "Services Supported"}, {11, "Serial Number"}, {12, "Manufacturer Identifier"},
    {13, "Program Version"}, {14, "Device Control"}, {15, "Order Info"}, {16, "PEI Type"},
    {17, "PortADDR"}, {18, "Pollgroup Settings"}, {19, "Manufacturer Data"}, {20, "Enable"},
    {21, "Description"}, {23, "Table"}, {25, "Version"}, {27, "Memory Control Table"},
    {28, "Error Code"}, {29, "Object Index"}, {30, "Download Counter"},
};

// From 51 on, an identifier has a meaning only together with its object type: 51 is "Routing
// Count" here, "Line Status" for type 6 and "Medium Type" for type 8.
const CodeText DEVICE_PROPERTIES[] = {
    {51, "Routing Count"}, {52, "Max Retry Count"}, {53, "Error Flags"}, {54, "Programming Mode"},
    {55, "Product Identification"}, {56, "Max APDU Length"}, {57, "Subnetwork Address"},
    {58, "Device Address"}, {59, "Push Button Config Link Services"}, {60, "Address Report"},
    {61, "Address Check"}, {62, "Object Value"}, {63, "Object Link"}, {64, "Application"},
    {65, "Parameter"}, {66, "Object Address"}, {67, "PSU Type"}, {68, "PSU Status"}, {69, "PSU Enable"},
    {70, "Domain Address"}, {71, "Interface Object List"}, {72, "Management Descriptor 1"},
    {73, "PL110 Parameters"}, {75, "BiBat Receive Block Table"}, {76, "BiBat Random Pause Table"},
    {77, "BiBat Receive Block Number"}, {78, "Hardware Type"}, {79, "BiBat Retransmitter Number"},
    {80, "KNX Serial Number Table"}, {81, "BiBat Master Individual Address"}, {82, "RF Domain Address"},
    {83, "Device Descriptor"}, {85, "Tel. rate limit time base"}, {86, "Tel. rate limit number"},
};

const CodeText APPLICATION_PROPERTIES[] = {{52, "Operation Mode"}};

// The maximum APDU length sits at 58 here but at 56 in the device and file tables, so a row cannot
// be carried over from another table by its text.
const CodeText ROUTER_PROPERTIES[] = {
    {51, "Line Status"}, {52, "Main LineCoupler Config"}, {53, "Sub LineCoupler Config"},
    {54, "Main LineCoupler Group Config"}, {55, "Sub LineCoupler Group Config"},
    {56, "Routing Table Control"}, {57, "Coupler Services Control"}, {58, "Max APDU Length"},
    {59, "L2 Coupler Type"}, {61, "Hop Count"}, {63, "Medium"}, {67, "Filter Table Use"},
    {104, "PL System Broadcast routing enable"}, {105, "PL Domain Address"},
    {112, "RF System Broadcast routing enable"}, {120, "IP Sys. Broadcast Routing Control"},
};

const CodeText LTE_PROPERTIES[] = {
    {51, "Configuration for LTE frames"}, {52, "LTE Address Routing Table Object"},
};

const CodeText CEMI_PROPERTIES[] = {
    {51, "Medium Type"}, {52, "Communication Mode"}, {53, "Medium Availability"},
    {54, "Additional Information Types"}, {55, "Time Base"},
    {56, "cEMI Server Link Layer Transparency Control"}, {59, "BiBat Next Block"},
    {60, "RF Communication Mode"}, {61, "Supported RF Communication Modes"},
    {62, "RF Filtering Mode Selection"}, {63, "Supported RF Filtering Modes"},
    {64, "Supported Communication Modes"}, {68, "Max interface APDU length"},
    {69, "Max local APDU length"},
};

const CodeText GROUP_OBJECT_PROPERTIES[] = {{66, "Group Object Diagnostics"}};

const CodeText IP_PROPERTIES[] = {
    {51, "Project Installation Identification"}, {52, "KNX Individual Address"},
    {53, "Additional Individual Addresses"}, {54, "Current IP Assignment Method"},
    {55, "IP Assignment Method"}, {56, "IP Capabilities"}, {57, "Current IP Address"},
    {58, "Current Subnet Mask"}, {59, "Current Default Gateway"}, {60, "IP Address"},
    {61, "Subnet Mask"}, {62, "Default Gateway"}, {63, "DHCP/BootP Server"}, {64, "MAC Address"},
    {65, "System Setup Multicast Address"}, {66, "Routing Multicast Address"}, {67, "Time To Live"},
    {68, "KNXnet/IP Device Capabilities"}, {69, "KNXnet/IP Device State"},
    {70, "KNXnet/IP Routing Capabilities"}, {71, "Priority FIFO Enabled"}, {72, "Queue Overflow to IP"},
    {73, "Queue Overflow to KNX"}, {74, "Telegrams Transmitted to IP"},
    {75, "Telegrams Transmitted to KNX"}, {76, "Friendly Name"}, {78, "Routing Busy Wait Time"},
    {79, "Tunnelling Addresses"}, {91, "Secure Backbone Key"}, {92, "Device Authentication Code"},
    {93, "Password Hashes"}, {94, "Secured Service Families"}, {95, "Multicast Latency Tolerance"},
    {96, "Multicast Sync Latency Fraction"}, {97, "Tunnelling Users"},
};

const CodeText FILE_PROPERTIES[] = {
    {51, "Max Out APDU Length"}, {52, "File Command"}, {53, "File Path"}, {56, "Max APDU Length"},
};

// The E-Mode channel properties that an adjustable E-Mode channel shares.
const CodeText ADJUSTABLE_CHANNEL_PROPERTIES[] = {
    {61, "Connection Codes"}, {62, "Connection Flags"}, {63, "Object Link"}, {65, "Group Object Names"},
    {66, "Group Object Diagnostics"}, {70, "Parameter Types"}, {71, "Parameter Flags"},
    {72, "Parameter Names"}, {73, "Parameter Units"}, {79, "Parameter Values"},
};

// The E-Mode channel properties of its own.
const CodeText CHANNEL_ONLY_PROPERTIES[] = {
    {51, "Channel Number"}, {52, "Channel Code"}, {53, "Channel Flags"}, {54, "Functional Block List"},
    {55, "Adjustable Channel Object List"}, {64, "Subunit Number"},
};

const CodeText TEXT_PROPERTIES[] = {{51, "Locale List"}, {52, "Locale Selection"}, {53, "Active Locale"}};

const CodeText SECURITY_PROPERTIES[] = {
    {51, "Security Mode"}, {52, "Point-to-point Keys Table"}, {53, "Group Keys Table"},
    {54, "Security Individual Address Table"}, {55, "Security Failures Log"}, {56, "Security Tool Key"},
    {57, "Security Report"}, {58, "Security Report Control"}, {59, "Sequence Number Sending"},
    {60, "Zones Keys Table"}, {61, "Group Object Security Flags"},
};

const CodeText E_MODE_DEVICE_PROPERTIES[] = {
    {60, "Localisation Mode"}, {61, "Localisation Report"}, {62, "Localisation Command"},
};

const CodeText RF_PROPERTIES[] = {
    {51, "RF Multi Type"}, {56, "RF Domain Address"}, {57, "RF Retransmitter Flag"},
    {58, "Supported RF Filtering Modes"}, {59, "RF Filtering Mode Selection"},
    {60, "Bidirectional Mode Time-out"}, {61, "RF Diagnose Source Address Filter Table"},
    {62, "RF Diagnose Quality Table"}, {63, "RF Diagnose Probe"},
};

/// A view of one property table.
struct PropertyTable
{
    // Points into one of the static arrays above, or is null when count is 0; the view owns
    // nothing.
    const CodeText* rows;
    std::size_t count;
};

// Deduces N from the array itself, so the count follows when rows are added or removed.
template <std::size_t N>
constexpr PropertyTable tableOf(const CodeText (&rows)[N])
{
    return PropertyTable{rows, N};
}

// With a count of 0 the loop in findProperty ends before it touches the null pointer.
const PropertyTable NO_PROPERTIES = {nullptr, 0};

/// A standard interface object type: short name and its own properties
/// (51 to 200), looked up in the first table and then in the second.
struct ObjectTypeRow
{
    uint16_t type;
    const char* name;
    PropertyTable properties;
    // Filled for type 14 alone, which adds the rows it shares with type 15 to its own. The two
    // tables have no identifier in common, so their order does not change a result.
    PropertyTable moreProperties;
};

// Types 5 and 12 have no row, so both their name and their properties from 51 to 200 fall back. A
// row with NO_PROPERTIES, such as type 1, still supplies the name. The search is linear and needs
// no sorting, but a type must appear once, because a second row would not be reached.
const ObjectTypeRow OBJECT_TYPES[] = {
    {0, "Dev", tableOf(DEVICE_PROPERTIES), NO_PROPERTIES},
    {1, "Addr", NO_PROPERTIES, NO_PROPERTIES},
    {2, "Assoc", NO_PROPERTIES, NO_PROPERTIES},
    {3, "App1", tableOf(APPLICATION_PROPERTIES), NO_PROPERTIES},
    {4, "App2", NO_PROPERTIES, NO_PROPERTIES},
    {6, "Rout", tableOf(ROUTER_PROPERTIES), NO_PROPERTIES},
    {7, "LTE", tableOf(LTE_PROPERTIES), NO_PROPERTIES},
    {8, "cEMI", tableOf(CEMI_PROPERTIES), NO_PROPERTIES},
    {9, "GrpObj", tableOf(GROUP_OBJECT_PROPERTIES), NO_PROPERTIES},
    {10, "Poll", NO_PROPERTIES, NO_PROPERTIES},
    {11, "IP", tableOf(IP_PROPERTIES), NO_PROPERTIES},
    {13, "File", tableOf(FILE_PROPERTIES), NO_PROPERTIES},
    {14, "EModeCh", tableOf(CHANNEL_ONLY_PROPERTIES), tableOf(ADJUSTABLE_CHANNEL_PROPERTIES)},
    {15, "AdjEModeCh", tableOf(ADJUSTABLE_CHANNEL_PROPERTIES), NO_PROPERTIES},
    {16, "Txt", tableOf(TEXT_PROPERTIES), NO_PROPERTIES},
    {17, "Sec", tableOf(SECURITY_PROPERTIES), NO_PROPERTIES},
    {18, "EModeDev", tableOf(E_MODE_DEVICE_PROPERTIES), NO_PROPERTIES},
    {19, "RF", tableOf(RF_PROPERTIES), NO_PROPERTIES},
};

/// A run of numbered properties of one object type: the text is the format
/// applied to the identifier minus the offset.
struct NumberedProperties
{
    uint16_t objectType;
    uint16_t first;
    // Inclusive, like first.
    uint16_t last;
    // Must not exceed first, or the unsigned subtraction would wrap. The type matters too: it
    // makes the difference an unsigned int, which is what %u requires, as Poco::format checks the
    // argument type at run time.
    unsigned int offset;
    const char* format;
};

// For type 0, identifier 101 gives "E-Mode parameters for channel 01" and 132 gives channel 32.
// For type 16, identifier 61 gives "String 001" and 200 gives "String 140".
const NumberedProperties NUMBERED_PROPERTIES[] = {
    {0, 101, 132, 100, "E-Mode parameters for channel %02u"},
    {16, 61, 200, 60, "String %03u"},
};

// Codes 17 to 36 are left out because getPropertyDataTypeName formats them before it searches
// here, except that 37 is an ordinary row again. Codes 38 to 46, 55 to 59 and those above 62 have
// no row and give the fallback.
const CodeText PROPERTY_DATA_TYPES[] = {
    {0, "Ctrl"}, {1, "Char"}, {2, "UChar"}, {3, "Int"}, {4, "UInt"}, {5, "KnxFloat"}, {6, "Date"},
    {7, "Time"}, {8, "Long"}, {9, "ULong"}, {10, "Float"}, {11, "Double"}, {12, "CharBlock"},
    {13, "PollGrpSett"}, {14, "ShortCharBlock"}, {15, "DateTime"}, {16, "VarLen"}, {37, "Ref"},
    {47, "Utf8"}, {48, "Ver"}, {49, "Alarm"}, {50, "BinInfo"}, {51, "BS8"}, {52, "BS16"}, {53, "Enum8"},
    {54, "Scal"}, {60, "NeVl"}, {61, "NeFl"}, {62, "Func"},
};
/// The generic datatypes "Gen01" to "Gen20".
const uint8_t FIRST_GENERIC_PDT = 17;
const uint8_t LAST_GENERIC_PDT = 36;

// Returns a pointer into the static table, which stays valid while the program runs, or null for a
// type without a row; callers have to test for it.
const ObjectTypeRow* findObjectType(uint16_t objectType)
{
    const auto end = std::end(OBJECT_TYPES);
    const auto it = std::find_if(std::begin(OBJECT_TYPES), end,
        [objectType](const ObjectTypeRow& row) { return row.type == objectType; });
    return it == end ? nullptr : &*it;
}

// The first match wins, so a repeated identifier further down the same table would stay hidden.
const char* findProperty(const PropertyTable& table, uint16_t propertyId)
{
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.rows[i].code == propertyId)
            return table.rows[i].text;
    return nullptr;
}

// Expects an identifier from 51 to 200, because getPropertyName has already dealt with the others.
std::string objectTypePropertyName(uint16_t objectType, uint16_t propertyId, const std::string& fallback)
{
    // A run takes precedence over a table row with the same identifier. At present none collide:
    // the table of type 0 stops at 86, below 101, and that of type 16 at 53, below 61.
    for (const NumberedProperties& run : NUMBERED_PROPERTIES)
        if (run.objectType == objectType && propertyId >= run.first && propertyId <= run.last)
            return Poco::format(run.format, propertyId - run.offset);
    const ObjectTypeRow* row = findObjectType(objectType);
    if (!row)
        return fallback;
    // For type 14, identifier 64 is found in the first table as "Subunit Number", while 63 misses
    // there and is found in the second as "Object Link".
    const char* name = findProperty(row->properties, propertyId);
    if (!name)
        name = findProperty(row->moreProperties, propertyId);
    return name ? name : fallback;
}

} // namespace

// For example, (6, 1) gives "Interface Object Type" whatever the object type, (6, 61) gives "Hop
// Count", (6, 60) gives the fallback and (6, 201) gives "User Property".
std::string getPropertyName(uint16_t objectType, uint16_t propertyId, const std::string& fallback)
{
    if (propertyId <= LAST_COMMON_PROPERTY)
    {
        const char* name = findCodeText(COMMON_PROPERTIES, propertyId, nullptr);
        return name ? name : fallback;
    }
    // Tested before the object type is looked at, so an unknown type also gets this text.
    // Identifier 200 itself still belongs to the object type.
    if (propertyId > LAST_OBJECT_TYPE_PROPERTY)
        return "User Property";
    return objectTypePropertyName(objectType, propertyId, fallback);
}

std::string getObjectTypeName(uint16_t objectType, const std::string& fallback)
{
    // Type 5001 is the first to give "User"; 5000 goes on to the search, finds no row and gives
    // the fallback.
    if (objectType > LAST_STANDARD_OBJECT_TYPE)
        return "User";
    const ObjectTypeRow* row = findObjectType(objectType);
    return row ? row->name : fallback;
}

std::string getPropertyDataTypeName(uint8_t pdt, const std::string& fallback)
{
    // Code 17 becomes 1 and prints "Gen01"; 36 becomes 20 and prints "Gen20". The subtraction is
    // done in int, so the cast is needed to match %u.
    if (pdt >= FIRST_GENERIC_PDT && pdt <= LAST_GENERIC_PDT)
        return Poco::format("Gen%02u", static_cast<unsigned int>(pdt - FIRST_GENERIC_PDT + 1));
    // Null marks a miss, so that the fallback is used only when the table has no row for the code.
    const char* name = findCodeText(PROPERTY_DATA_TYPES, pdt, nullptr);
    return name ? name : fallback;
}

} // namespace knx
} // namespace lumora
