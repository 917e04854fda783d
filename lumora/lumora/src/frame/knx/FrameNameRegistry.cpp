#include "frame/knx/FrameNameRegistry.h"


namespace lumora {
namespace frame {
namespace knx {

namespace {

/// Marks a frame type that is no application service (a frame part or a cEMI
/// management message): it has an id but no entry in the service list.
const int NO_SERVICE = -1;

struct KnxFrameRow
{
    const char* name;
    int id;
    int serviceCode; ///< factory key, or NO_SERVICE
};

// Byte-wise alphabetical, except that MFuncPropCon and MFuncPropReq follow
// MFuncPropStateReadReq; the ids are fixed and never renumbered.
const KnxFrameRow KNX_FRAMES[] = {
    {"ADCRead", 1, 6},
    {"ADCResponse", 2, 7},
    {"APCILong", 3, 0},
    {"APCIShort", 4, 0},
    {"AuthorizeRequest", 5, 0x3D1},
    {"AuthorizeResponse", 6, 0x3D2},
    {"ControlField1", 7, NO_SERVICE},
    {"ControlField2", 8, NO_SERVICE},
    {"DeviceDescriptorRead", 9, 12},
    {"DeviceDescriptorResponse", 10, 13},
    {"DomainAddressRead", 11, 0x3E1},
    {"DomainAddressResponsePl", 12, 0x3E2},
    {"DomainAddressResponseRf", 13, 0x3E2},
    {"DomainAddressSelectiveType0Read", 14, 0x3E3},
    {"DomainAddressSelectiveType1Read", 15, 0x3E3},
    {"DomainAddressSerialNumberRead", 16, 0x3EC},
    {"DomainAddressSerialNumberResponseIp", 17, 0x3ED},
    {"DomainAddressSerialNumberResponsePl", 18, 0x3ED},
    {"DomainAddressSerialNumberResponseRf", 19, 0x3ED},
    {"DomainAddressSerialNumberWriteIp", 20, 0x3EE},
    {"DomainAddressSerialNumberWritePl", 21, 0x3EE},
    {"DomainAddressSerialNumberWriteRf", 22, 0x3EE},
    {"DomainAddressWritePl", 23, 0x3E0},
    {"DomainAddressWriteRf", 24, 0x3E0},
    {"FileStreamInfoReport", 25, 0x3F0},
    {"FunctionPropertyCommand", 26, 0x2C7},
    {"FunctionPropertyExtCommand", 27, 0x1D4},
    {"FunctionPropertyExtStateRead", 28, 0x1D5},
    {"FunctionPropertyExtStateResponse", 29, 0x1D6},
    {"FunctionPropertyStateRead", 30, 0x2C8},
    {"FunctionPropertyStateResponse", 31, 0x2C9},
    {"FunctionPropertyStateResponse_Negative", 32, 0x2C9},
    {"GenericMPropNegative", 33, NO_SERVICE},
    {"GenericMPropWithData", 34, NO_SERVICE},
    {"GenericMPropWithoutData", 35, NO_SERVICE},
    {"GenericMessage", 36, NO_SERVICE},
    {"GroupPropValueInfoReport", 37, 0x3EB},
    {"GroupPropValueRead", 38, 0x3E8},
    {"GroupPropValueResponse", 39, 0x3E9},
    {"GroupPropValueWrite", 40, 0x3EA},
    {"GroupValueRead", 41, 0},
    {"GroupValueResponse", 42, 1},
    {"GroupValueResponseShort", 43, 1},
    {"GroupValueWrite", 44, 2},
    {"GroupValueWriteShort", 45, 2},
    {"IndividualAddressRead", 46, 0x100},
    {"IndividualAddressResponse", 47, 0x140},
    {"IndividualAddressSerialNumberRead", 48, 0x3DC},
    {"IndividualAddressSerialNumberResponse", 49, 0x3DD},
    {"IndividualAddressSerialNumberWrite", 50, 0x3DE},
    {"IndividualAddressWrite", 51, 0x0C0},
    {"KeyResponse", 52, 0x3D4},
    {"KeyWrite", 53, 0x3D3},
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
    {"MemoryBitWrite", 67, 0x3D0},
    {"MemoryExtRead", 68, 0x1FD},
    {"MemoryExtReadResponse", 69, 0x1FE},
    {"MemoryExtWrite", 70, 0x1FB},
    {"MemoryExtWriteResponse", 71, 0x1FC},
    {"MemoryRead", 72, 8},
    {"MemoryResponse", 73, 9},
    {"MemoryWrite", 74, 10},
    {"NPDU", 75, NO_SERVICE},
    {"NetworkParameterRead", 76, 0x3DA},
    {"NetworkParameterResponse", 77, 0x3DB},
    {"NetworkParameterWrite", 78, 0x3E4},
    {"PropertyDescriptionRead", 79, 0x3D8},
    {"PropertyDescriptionResponse", 80, 0x3D9},
    {"PropertyExtDescriptionRead", 81, 0x1D2},
    {"PropertyExtDescriptionResponse", 82, 0x1D3},
    {"PropertyExtValueInfoReport", 83, 0x1D1},
    {"PropertyExtValueRead", 84, 0x1CC},
    {"PropertyExtValueResponse", 85, 0x1CD},
    {"PropertyExtValueWriteCon", 86, 0x1CE},
    {"PropertyExtValueWriteConRes", 87, 0x1CF},
    {"PropertyExtValueWriteUnCon", 88, 0x1D0},
    {"PropertyValueRead", 89, 0x3D5},
    {"PropertyValueResponse", 90, 0x3D6},
    {"PropertyValueWrite", 91, 0x3D7},
    {"RestartType0", 92, 14},
    {"RestartType1", 93, 14},
    {"RestartType1Response", 94, 14},
    {"RouterMemoryRead", 95, 0x3C8},
    {"RouterMemoryResponse", 96, 0x3C9},
    {"RouterMemoryWrite", 97, 0x3CA},
    {"RouterStatusRead", 98, 0x3CD},
    {"RouterStatusResponse", 99, 0x3CE},
    {"RouterStatusWrite", 100, 0x3CF},
    {"RoutingTableOpen", 101, 0x3C0},
    {"RoutingTableRead", 102, 0x3C1},
    {"RoutingTableResponse", 103, 0x3C2},
    {"RoutingTableWrite", 104, 0x3C3},
    {"SCF", 105, NO_SERVICE},
    {"SecureApdu", 106, 0x3F1},
    {"SystemNetworkParameterRead", 107, 0x1C8},
    {"SystemNetworkParameterResponse", 108, 0x1C9},
    {"SystemNetworkParameterWrite", 109, 0x1CA},
    {"TPDU", 110, NO_SERVICE},
    {"UserMemoryBitWrite", 111, 0x2C4},
    {"UserMemoryRead", 112, 0x2C0},
    {"UserMemoryResponse", 113, 0x2C1},
    {"UserMemoryWrite", 114, 0x2C2},
    {"UserMessageManufacturer0", 115, 0x2F8},
    {"UserMessageManufacturer1", 116, 0x2F9},
    {"UserMessageManufacturer2", 117, 0x2FA},
    {"UserMessageManufacturer3", 118, 0x2FB},
    {"UserMessageManufacturer4", 119, 0x2FC},
    {"UserMessageManufacturer5", 120, 0x2FD},
    {"UserMessageManufacturer6", 121, 0x2FE},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(KNX_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // A function-local static: built thread-safely by the first caller and
    // built again by the next caller when construction threw. No static
    // destructor uses a registry, so its own destruction at exit is safe.
    static const FrameNameRegistry registry;
    return registry;
}

std::vector<std::pair<std::string, uint16_t>> getFrameNames()
{
    std::vector<std::pair<std::string, uint16_t>> names;
    names.reserve(99);
    for (const KnxFrameRow& row : KNX_FRAMES)
        if (row.serviceCode != NO_SERVICE)
            names.emplace_back(row.name, static_cast<uint16_t>(row.serviceCode));
    return names;
}

} // namespace knx
} // namespace frame
} // namespace lumora
