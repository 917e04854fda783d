/*
 * Gives tests one row per family, with function pointers through which they can call a family's
 * code without naming its namespace. The long knx list is built inline here and copied into its
 * row by catalogueFamilies(), while the shorter lists are built next to that function. No id is
 * written down: each follows from a name's position, so the order of a list is part of the data.
 */
#ifndef Lumora_Tests_Support_CatalogueFrameTypes_INCLUDED
#define Lumora_Tests_Support_CatalogueFrameTypes_INCLUDED

// The frame types of the six field-catalogue families with their registry
// ids, written out independently of the registries so that the tests can
// check the registries and sweep the catalogues.

#include "frame/FieldLayout.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace test {

using FrameTypeIds = std::vector<std::pair<std::string, int>>;

/// The 121 knx frame types in id order (1 to 121).
inline const FrameTypeIds& knxFrameTypes()
{
    // The lambda is called on the spot, once, at the first use of the function, so a loop can fill
    // the vector while the object itself stays const. The function is inline, so the whole program
    // shares this one list.
    static const FrameTypeIds types = [] {
        // Order carries meaning: ADCRead becomes 1, ADCResponse 2 and UserMessageManufacturer6
        // 121. The names are not in strict alphabetical order (MFuncPropCon comes after
        // MFuncPropStateReadReq), so sorting them would change ids. A new name belongs where its
        // registry id puts it.
        const char* const names[] = {"ADCRead", "ADCResponse", "APCILong", "APCIShort", "AuthorizeRequest",
            "AuthorizeResponse", "ControlField1", "ControlField2", "DeviceDescriptorRead",
            "DeviceDescriptorResponse", "DomainAddressRead", "DomainAddressResponsePl", "DomainAddressResponseRf",
            "DomainAddressSelectiveType0Read", "DomainAddressSelectiveType1Read", "DomainAddressSerialNumberRead",
            "DomainAddressSerialNumberResponseIp", "DomainAddressSerialNumberResponsePl",
            "DomainAddressSerialNumberResponseRf", "DomainAddressSerialNumberWriteIp",
            "DomainAddressSerialNumberWritePl", "DomainAddressSerialNumberWriteRf", "DomainAddressWritePl",
            "DomainAddressWriteRf", "FileStreamInfoReport", "FunctionPropertyCommand", "FunctionPropertyExtCommand",
            "FunctionPropertyExtStateRead", "FunctionPropertyExtStateResponse", "FunctionPropertyStateRead",
            "FunctionPropertyStateResponse", "FunctionPropertyStateResponse_Negative", "GenericMPropNegative",
            "GenericMPropWithData", "GenericMPropWithoutData", "GenericMessage", "GroupPropValueInfoReport",
            "GroupPropValueRead", "GroupPropValueResponse", "GroupPropValueWrite", "GroupValueRead",
            "GroupValueResponse", "GroupValueResponseShort", "GroupValueWrite", "GroupValueWriteShort",
            "IndividualAddressRead", "IndividualAddressResponse", "IndividualAddressSerialNumberRead",
            "IndividualAddressSerialNumberResponse", "IndividualAddressSerialNumberWrite", "IndividualAddressWrite",
            "KeyResponse", "KeyWrite", "MFuncProp", "MFuncPropCommandReq", "MFuncPropStateReadCon",
            "MFuncPropStateReadReq", "MFuncPropCon", "MFuncPropReq", "MPropInfoInd", "MPropReadCon",
            "MPropReadReq", "MPropWriteCon", "MPropWriteReq", "MResetInd", "MResetReq", "MemoryBitWrite",
            "MemoryExtRead", "MemoryExtReadResponse", "MemoryExtWrite", "MemoryExtWriteResponse", "MemoryRead",
            "MemoryResponse", "MemoryWrite", "NPDU", "NetworkParameterRead", "NetworkParameterResponse",
            "NetworkParameterWrite", "PropertyDescriptionRead", "PropertyDescriptionResponse",
            "PropertyExtDescriptionRead", "PropertyExtDescriptionResponse", "PropertyExtValueInfoReport",
            "PropertyExtValueRead", "PropertyExtValueResponse", "PropertyExtValueWriteCon",
            "PropertyExtValueWriteConRes", "PropertyExtValueWriteUnCon", "PropertyValueRead",
            "PropertyValueResponse", "PropertyValueWrite", "RestartType0", "RestartType1", "RestartType1Response",
            "RouterMemoryRead", "RouterMemoryResponse", "RouterMemoryWrite", "RouterStatusRead",
            "RouterStatusResponse", "RouterStatusWrite", "RoutingTableOpen", "RoutingTableRead",
            "RoutingTableResponse", "RoutingTableWrite", "SCF", "SecureApdu", "SystemNetworkParameterRead",
            "SystemNetworkParameterResponse", "SystemNetworkParameterWrite", "TPDU", "UserMemoryBitWrite",
            "UserMemoryRead", "UserMemoryResponse", "UserMemoryWrite", "UserMessageManufacturer0",
            "UserMessageManufacturer1", "UserMessageManufacturer2", "UserMessageManufacturer3",
            "UserMessageManufacturer4", "UserMessageManufacturer5", "UserMessageManufacturer6"};
        FrameTypeIds result;
        int id = 1;
        for (const char* name : names)
            result.emplace_back(name, id++);
        return result;
    }();
    return types;
}

/// One catalogue family: its registry lookup, its catalogue pair and its
/// frame types with their ids.
struct CatalogueFamily
{
    std::string name;
    // A plain function pointer takes only free functions and lambdas without captures, so a
    // registry's member lookup needs a wrapper such as lookupIn.
    int (*lookup)(const std::string&);
    std::vector<std::string> (*fieldNames)(const std::string&);
    // Hands its result back through the caller's map, unlike fieldNames, which returns a new
    // vector.
    void (*fieldAttributes)(const std::string&, frame::FieldAttributeMap&);
    // Held by value: each row owns its list and does not depend on the lifetime of the list it was
    // built from.
    FrameTypeIds types;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a test parameter or a
// failed value, so it has to stay in the namespace of CatalogueFamily. Without it a row would be
// printed as raw bytes.
inline void PrintTo(const CatalogueFamily& row, std::ostream* out)
{
    *out << row.name;
}

/// The six families: knx, zebo, ip, stack_rpc, usb, ft12.
const std::vector<CatalogueFamily>& catalogueFamilies();

} // namespace test
} // namespace lumora

#endif
