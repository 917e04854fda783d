/*
 * Builds the table that ties each of six frame families to its registry lookup, its two catalogue
 * functions and its expected type names with ids. The registries are singletons of different
 * types, so a template turns each lookup into a plain function that fits the row's function
 * pointer. The knx names come from the header's list, the others are numbered here in the order
 * written.
 */
#include "support/CatalogueFrameTypes.h"

#include "frame/ft12/Ft12FieldCatalogue.h"
#include "frame/ft12/FrameNameRegistry.h"
#include "frame/ip/FrameNameRegistry.h"
#include "frame/ip/IpFieldCatalogue.h"
#include "frame/knx/FrameNameRegistry.h"
#include "frame/knx/KnxFieldCatalogue.h"
#include "frame/stack_rpc/FrameNameRegistry.h"
#include "frame/stack_rpc/StackRpcFieldCatalogue.h"
#include "frame/usb/FrameNameRegistry.h"
#include "frame/usb/UsbFieldCatalogue.h"
#include "frame/zebo/FrameNameRegistry.h"
#include "frame/zebo/ZeboFieldCatalogue.h"

namespace lumora {
namespace test {

namespace {

// Each registry type gets its own instantiation, a free function without state, so its address can
// be stored in CatalogueFamily::lookup.
template <typename Registry>
int lookupIn(const std::string& name)
{
    return Registry::instance().lookup(name);
}

// The position in the list is the id, starting at 1: in the usb row HIDReportFrame gets 1 and
// HIDReportFrameStart gets 3. Inserting or moving a name shifts the ids after it.
FrameTypeIds numbered(std::initializer_list<const char*> names)
{
    FrameTypeIds result;
    int id = 1;
    for (const char* name : names)
        result.emplace_back(name, id++);
    return result;
}

} // namespace

const std::vector<CatalogueFamily>& catalogueFamilies()
{
    namespace f = lumora::frame;
    // Initialised once, on the first call; the row takes a copy of the list that knxFrameTypes()
    // returns by reference.
    static const std::vector<CatalogueFamily> families = {
        {"knx", lookupIn<f::knx::FrameNameRegistry>, f::knx::getFieldNames, f::knx::getFieldAttributes,
            knxFrameTypes()},
        {"zebo", lookupIn<f::zebo::FrameNameRegistry>, f::zebo::getFieldNames, f::zebo::getFieldAttributes,
            numbered({"ZeboService", "ZeboServiceTCP", "ConfigFlags", "DatapointDescriptionItem",
                "DatapointValueItem", "DescriptionStringItem", "ServerItem", "SetDatapointValueItem"})},
        {"ip", lookupIn<f::ip::FrameNameRegistry>, f::ip::getFieldNames, f::ip::getFieldAttributes,
            numbered({"CRD", "CRI", "ConnectionHeader", "DIB", "DeviceInformationDIB", "HPAI", "HPAI_IPV4",
                "IPHeader", "ServiceFamily", "SupportedServicesDIB", "TunnelingCRD", "TunnelingCRI"})},
        {"stack_rpc", lookupIn<f::stack_rpc::FrameNameRegistry>, f::stack_rpc::getFieldNames,
            f::stack_rpc::getFieldAttributes,
            numbered({"AppControl", "Authorize", "BusConnStateRequest", "BusConnStateResponse", "ClearAddrFilter",
                "KnxFrame", "LocalMPropReadRequest", "LocalMPropReadResponse", "LocalMPropWriteRequest",
                "LocalMPropWriteResponse", "SetAddrFilter", "DvRpcPacket", "DvRpcPacketHeader"})},
        {"usb", lookupIn<f::usb::FrameNameRegistry>, f::usb::getFieldNames, f::usb::getFieldAttributes,
            numbered({"HIDReportFrame", "HIDReportFramePartial", "HIDReportFrameStart"})},
        {"ft12", lookupIn<f::ft12::FrameNameRegistry>, f::ft12::getFieldNames, f::ft12::getFieldAttributes,
            numbered({"AckFrame", "FixedLengthFrame", "VariableLengthFrame"})},
    };
    return families;
}

} // namespace test
} // namespace lumora
