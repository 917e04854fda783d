/*
 * Holds one fixed table that ties each KNX frame name to a numeric id and, where there is one, to
 * the service code used by the factory. The table feeds two independent readers. The registry
 * hands it to its base class once and is then shared through a single instance, while
 * getFrameNames walks the table directly and returns only the rows with a service code. Nothing
 * here changes after construction, so a new frame type needs a row in the table and no other
 * logic.
 */
#include "frame/knx/FrameNameRegistry.h"

#include "frame/knx/ApciCode.h"


namespace lumora {
namespace frame {
namespace knx {

namespace {

/// Marks a frame type that is no application service (a frame part or a cEMI
/// management message): it has an id but no entry in the service list.
const int NO_SERVICE = -1;

// One table row. Names and ids are unique, service codes are not: RestartType0, RestartType1 and
// RestartType1Response all carry 14, because the factory tells them apart by content after the
// switch. A search by code must therefore expect several rows. The rows consist of string literals
// and compile-time constants, so the table is ready before any code runs, including the static
// initialisation of other source files.
struct KnxFrameRow
{
    // Points to a string literal, which lives as long as the program, so no row owns or frees
    // memory.
    const char* name;
    // Runs from 1 to 121 without gaps. Since existing ids stay fixed, a row added in the middle of
    // the alphabet takes the next free id, 122, and not the number of its position.
    int id;
    // Signed and wider than the 16-bit codes, so that -1 can never equal a real one. Zero cannot
    // serve as the marker, because it is the code of GroupValueRead.
    int serviceCode; ///< factory key, or NO_SERVICE
};

// Byte-wise alphabetical, except that MFuncPropCon and MFuncPropReq follow
// MFuncPropStateReadReq; the ids are fixed and never renumbered.
const KnxFrameRow KNX_FRAMES[] = {
    {"ADCRead", 1, 6},
    {"ADCResponse", 2, 7},
    {"APCILong", 3, 0},
    {"APCIShort", 4, 0},
    {"AuthorizeRequest", 5, apci::A_AUTHORIZE_REQUEST},
    {"AuthorizeResponse", 6, apci::A_AUTHORIZE_RESPONSE},
    {"ControlField1", 7, NO_SERVICE},
    {"ControlField2", 8, NO_SERVICE},
    {"DeviceDescriptorRead", 9, 12},
    {"DeviceDescriptorResponse", 10, 13},
    {"DomainAddressRead", 11, apci::A_DOMAIN_ADDRESS_READ},
    {"DomainAddressResponsePl", 12, apci::A_DOMAIN_ADDRESS_RESPONSE},
    {"DomainAddressResponseRf", 13, apci::A_DOMAIN_ADDRESS_RESPONSE},
    {"DomainAddressSelectiveType0Read", 14, apci::A_DOMAIN_ADDRESS_SELECTIVE_READ},
    {"DomainAddressSelectiveType1Read", 15, apci::A_DOMAIN_ADDRESS_SELECTIVE_READ},
    {"DomainAddressSerialNumberRead", 16, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_READ},
    {"DomainAddressSerialNumberResponseIp", 17, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE},
    {"DomainAddressSerialNumberResponsePl", 18, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE},
    {"DomainAddressSerialNumberResponseRf", 19, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_RESPONSE},
    {"DomainAddressSerialNumberWriteIp", 20, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE},
    {"DomainAddressSerialNumberWritePl", 21, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE},
    {"DomainAddressSerialNumberWriteRf", 22, apci::A_DOMAIN_ADDRESS_SERIAL_NUMBER_WRITE},
    {"DomainAddressWritePl", 23, apci::A_DOMAIN_ADDRESS_WRITE},
    {"DomainAddressWriteRf", 24, apci::A_DOMAIN_ADDRESS_WRITE},
    {"FileStreamInfoReport", 25, apci::A_FILE_STREAM_INFO_REPORT},
    {"FunctionPropertyCommand", 26, apci::A_FUNCTION_PROPERTY_COMMAND},
    {"FunctionPropertyExtCommand", 27, apci::A_FUNCTION_PROPERTY_EXT_COMMAND},
    {"FunctionPropertyExtStateRead", 28, apci::A_FUNCTION_PROPERTY_EXT_STATE_READ},
    {"FunctionPropertyExtStateResponse", 29, apci::A_FUNCTION_PROPERTY_EXT_STATE_RESPONSE},
    {"FunctionPropertyStateRead", 30, apci::A_FUNCTION_PROPERTY_STATE_READ},
    {"FunctionPropertyStateResponse", 31, apci::A_FUNCTION_PROPERTY_STATE_RESPONSE},
    {"FunctionPropertyStateResponse_Negative", 32, apci::A_FUNCTION_PROPERTY_STATE_RESPONSE},
    {"GenericMPropNegative", 33, NO_SERVICE},
    {"GenericMPropWithData", 34, NO_SERVICE},
    {"GenericMPropWithoutData", 35, NO_SERVICE},
    {"GenericMessage", 36, NO_SERVICE},
    {"GroupPropValueInfoReport", 37, apci::A_GROUP_PROP_VALUE_INFO_REPORT},
    {"GroupPropValueRead", 38, apci::A_GROUP_PROP_VALUE_READ},
    {"GroupPropValueResponse", 39, apci::A_GROUP_PROP_VALUE_RESPONSE},
    {"GroupPropValueWrite", 40, apci::A_GROUP_PROP_VALUE_WRITE},
    {"GroupValueRead", 41, 0},
    {"GroupValueResponse", 42, 1},
    {"GroupValueResponseShort", 43, 1},
    {"GroupValueWrite", 44, 2},
    {"GroupValueWriteShort", 45, 2},
    {"IndividualAddressRead", 46, apci::A_INDIVIDUAL_ADDRESS_READ},
    {"IndividualAddressResponse", 47, apci::A_INDIVIDUAL_ADDRESS_RESPONSE},
    {"IndividualAddressSerialNumberRead", 48, apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_READ},
    {"IndividualAddressSerialNumberResponse", 49, apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_RESPONSE},
    {"IndividualAddressSerialNumberWrite", 50, apci::A_INDIVIDUAL_ADDRESS_SERIAL_NUMBER_WRITE},
    {"IndividualAddressWrite", 51, apci::A_INDIVIDUAL_ADDRESS_WRITE},
    {"KeyResponse", 52, apci::A_KEY_RESPONSE},
    {"KeyWrite", 53, apci::A_KEY_WRITE},
    {"MFuncProp", 54, NO_SERVICE},
    {"MFuncPropCommandReq", 55, NO_SERVICE},
    {"MFuncPropStateReadCon", 56, NO_SERVICE},
    {"MFuncPropStateReadReq", 57, NO_SERVICE},
    {"MFuncPropCon", 58, NO_SERVICE},
    {"MFuncPropReq", 59, NO_SERVICE},
    {"MPropInfoInd", 60, NO_SERVICE},
    {"MPropReadCon", 61, NO_SERVICE},
    {"MPropReadReq", 62, NO_SERVICE},
    {"MPropWriteCon", 63, NO_SERVICE},
    {"MPropWriteReq", 64, NO_SERVICE},
    {"MResetInd", 65, NO_SERVICE},
    {"MResetReq", 66, NO_SERVICE},
    {"MemoryBitWrite", 67, apci::A_MEMORY_BIT_WRITE},
    {"MemoryExtRead", 68, apci::A_MEMORY_EXT_READ},
    {"MemoryExtReadResponse", 69, apci::A_MEMORY_EXT_READ_RESPONSE},
    {"MemoryExtWrite", 70, apci::A_MEMORY_EXT_WRITE},
    {"MemoryExtWriteResponse", 71, apci::A_MEMORY_EXT_WRITE_RESPONSE},
    {"MemoryRead", 72, 8},
    {"MemoryResponse", 73, 9},
    {"MemoryWrite", 74, 10},
    {"NPDU", 75, NO_SERVICE},
    {"NetworkParameterRead", 76, apci::A_NETWORK_PARAMETER_READ},
    {"NetworkParameterResponse", 77, apci::A_NETWORK_PARAMETER_RESPONSE},
    {"NetworkParameterWrite", 78, apci::A_NETWORK_PARAMETER_WRITE},
    {"PropertyDescriptionRead", 79, apci::A_PROPERTY_DESCRIPTION_READ},
    {"PropertyDescriptionResponse", 80, apci::A_PROPERTY_DESCRIPTION_RESPONSE},
    {"PropertyExtDescriptionRead", 81, apci::A_PROPERTY_EXT_DESCRIPTION_READ},
    {"PropertyExtDescriptionResponse", 82, apci::A_PROPERTY_EXT_DESCRIPTION_RESPONSE},
    {"PropertyExtValueInfoReport", 83, apci::A_PROPERTY_EXT_VALUE_INFO_REPORT},
    {"PropertyExtValueRead", 84, apci::A_PROPERTY_EXT_VALUE_READ},
    {"PropertyExtValueResponse", 85, apci::A_PROPERTY_EXT_VALUE_RESPONSE},
    {"PropertyExtValueWriteCon", 86, apci::A_PROPERTY_EXT_VALUE_WRITE_CON},
    {"PropertyExtValueWriteConRes", 87, apci::A_PROPERTY_EXT_VALUE_WRITE_CON_RES},
    {"PropertyExtValueWriteUnCon", 88, apci::A_PROPERTY_EXT_VALUE_WRITE_UNCON},
    {"PropertyValueRead", 89, apci::A_PROPERTY_VALUE_READ},
    {"PropertyValueResponse", 90, apci::A_PROPERTY_VALUE_RESPONSE},
    {"PropertyValueWrite", 91, apci::A_PROPERTY_VALUE_WRITE},
    {"RestartType0", 92, 14},
    {"RestartType1", 93, 14},
    {"RestartType1Response", 94, 14},
    {"RouterMemoryRead", 95, apci::A_ROUTER_MEMORY_READ},
    {"RouterMemoryResponse", 96, apci::A_ROUTER_MEMORY_RESPONSE},
    {"RouterMemoryWrite", 97, apci::A_ROUTER_MEMORY_WRITE},
    {"RouterStatusRead", 98, apci::A_ROUTER_STATUS_READ},
    {"RouterStatusResponse", 99, apci::A_ROUTER_STATUS_RESPONSE},
    {"RouterStatusWrite", 100, apci::A_ROUTER_STATUS_WRITE},
    {"RoutingTableOpen", 101, apci::A_ROUTING_TABLE_OPEN},
    {"RoutingTableRead", 102, apci::A_ROUTING_TABLE_READ},
    {"RoutingTableResponse", 103, apci::A_ROUTING_TABLE_RESPONSE},
    {"RoutingTableWrite", 104, apci::A_ROUTING_TABLE_WRITE},
    {"SCF", 105, NO_SERVICE},
    {"SecureApdu", 106, apci::A_SECURE_SERVICE},
    {"SystemNetworkParameterRead", 107, apci::A_SYSTEM_NETWORK_PARAMETER_READ},
    {"SystemNetworkParameterResponse", 108, apci::A_SYSTEM_NETWORK_PARAMETER_RESPONSE},
    {"SystemNetworkParameterWrite", 109, apci::A_SYSTEM_NETWORK_PARAMETER_WRITE},
    {"TPDU", 110, NO_SERVICE},
    {"UserMemoryBitWrite", 111, apci::A_USER_MEMORY_BIT_WRITE},
    {"UserMemoryRead", 112, apci::A_USER_MEMORY_READ},
    {"UserMemoryResponse", 113, apci::A_USER_MEMORY_RESPONSE},
    {"UserMemoryWrite", 114, apci::A_USER_MEMORY_WRITE},
    {"UserMessageManufacturer0", 115, apci::A_USER_MESSAGE_MANUFACTURER_0},
    {"UserMessageManufacturer1", 116, apci::A_USER_MESSAGE_MANUFACTURER_1},
    {"UserMessageManufacturer2", 117, apci::A_USER_MESSAGE_MANUFACTURER_2},
    {"UserMessageManufacturer3", 118, apci::A_USER_MESSAGE_MANUFACTURER_3},
    {"UserMessageManufacturer4", 119, apci::A_USER_MESSAGE_MANUFACTURER_4},
    {"UserMessageManufacturer5", 120, apci::A_USER_MESSAGE_MANUFACTURER_5},
    {"UserMessageManufacturer6", 121, apci::A_USER_MESSAGE_MANUFACTURER_6},
};

} // namespace

// The base class receives the whole table, including rows without a service code, so frame parts
// such as NPDU are passed to it as well. The constant table needs no prior set-up, which lets a
// registry be built at any moment, even during static initialisation.
FrameNameRegistry::FrameNameRegistry() : FrameNameTable(KNX_FRAMES)
{
}

// Gives every caller the same registry. The first call pays for building it; later calls only
// return the reference.
const FrameNameRegistry& FrameNameRegistry::instance()
{
    // A function-local static: built thread-safely by the first caller and
    // built again by the next caller when construction threw. No static
    // destructor uses a registry, so its own destruction at exit is safe.
    static const FrameNameRegistry registry;
    // Returned by const reference: callers share the object, must not delete it, and should not
    // use it once static destruction has begun.
    return registry;
}

// Lists the application services as pairs of name and code, straight from the table and without
// touching the registry. Each call builds a new vector that belongs to the caller, so threads can
// call it at the same time.
std::vector<std::pair<std::string, uint16_t>> getFrameNames()
{
    std::vector<std::pair<std::string, uint16_t>> names;
    // 121 rows less the 22 marked NO_SERVICE leave 99. The number only avoids reallocation; if
    // rows are added and it is not updated, the result is still complete.
    names.reserve(99);
    // The filter has to come before the cast to uint16_t, which would turn -1 into 65535 and make
    // it look like a code. ControlField1 and ControlField2 are skipped this way, so
    // DeviceDescriptorRead with code 12 directly follows AuthorizeResponse. Rows with code 0 are
    // kept.
    for (const KnxFrameRow& row : KNX_FRAMES)
        if (row.serviceCode != NO_SERVICE)
            names.emplace_back(row.name, static_cast<uint16_t>(row.serviceCode));
    // Keeps the order of the table, starting with ADCRead and 6, then ADCResponse and 7. Codes
    // repeat wherever one service has several forms, so loading the pairs into a map keyed by code
    // would lose names; the name is the unique part.
    return names;
}

} // namespace knx
} // namespace frame
} // namespace lumora
