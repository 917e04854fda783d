/*
 * Answers which fields a KNXnet/IP structure has and how many bits each takes. Both functions turn
 * the name into its id through FrameNameRegistry, use that id as row number in LAYOUT_BY_ID and
 * hand the row to the shared layout helpers. The tables are constant, and their row order has to
 * follow the ids in the registry.
 */
#include "frame/ip/IpFieldCatalogue.h"

#include "frame/ip/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace ip {

namespace {

// Shared by CRD and CRI. The width -1 marks data, whose length is not fixed.
const FieldSpec CONNECTION_DATA[] = {
    {"structure_length", "8"}, {"connection_type_code", "8"}, {"data", "-1"},
};
const FieldSpec CONNECTION_HEADER[] = {
    {"structure_length", "8"}, {"communication_channel_id", "8"}, {"sequence_counter", "8"},
    {"service_type_specific", "8"}, {"data", "-1"},
};
// Used for DIB and for SupportedServicesDIB, so the latter lists its content as one data field,
// not as id and version pairs.
const FieldSpec DIB[] = {{"structure_length", "8"}, {"description_type_code", "8"}, {"data", "-1"}};
// The widths add up to 432 bits, 54 bytes.
const FieldSpec DEVICE_INFORMATION_DIB[] = {
    {"structure_length", "8"}, {"description_type_code", "8"}, {"medium", "8"}, {"device_status", "8"},
    {"individual_address", "16"}, {"project_installation_id", "16"}, {"serial_number", "48"},
    {"routing_multicast_address", "32"}, {"mac", "48"}, {"device_friendly_name", "240"},
};
const FieldSpec HPAI[] = {{"structure_length", "8"}, {"host_protocol_code", "8"}, {"data", "-1"}};
// 64 bits in all, the 8 bytes that ServiceFrame::checkHpai expects in the length byte.
const FieldSpec HPAI_IPV4[] = {
    {"structure_length", "8"}, {"host_protocol_code", "8"}, {"address", "32"}, {"port", "16"},
};
// 48 bits, 6 bytes: service_type starts at byte 2 and total_length at byte 4, where ServiceFrame
// reads them.
const FieldSpec IP_HEADER[] = {
    {"header_size", "8"}, {"version", "8"}, {"service_type", "16"}, {"total_length", "16"},
};
const FieldSpec SERVICE_FAMILY[] = {{"id", "8"}, {"version", "8"}};
const FieldSpec TUNNELING_CRD[] = {
    {"structure_length", "8"}, {"connection_type_code", "8"}, {"knx_individual_address", "16"},
};
// 4 bytes; knx_layer is byte 2, the one ConnectRequest checks.
const FieldSpec TUNNELING_CRI[] = {
    {"structure_length", "8"}, {"connection_type_code", "8"}, {"knx_layer", "8"}, {"reserved", "8"},
};

// Index: ip registry id; row 0 stands for names outside the registry.
const FieldLayout LAYOUT_BY_ID[] = {
    {nullptr, 0},
    layoutOf(CONNECTION_DATA),        // 1 CRD
    layoutOf(CONNECTION_DATA),        // 2 CRI
    layoutOf(CONNECTION_HEADER),      // 3 ConnectionHeader
    layoutOf(DIB),                    // 4 DIB
    layoutOf(DEVICE_INFORMATION_DIB), // 5 DeviceInformationDIB
    layoutOf(HPAI),                   // 6 HPAI
    layoutOf(HPAI_IPV4),              // 7 HPAI_IPV4
    layoutOf(IP_HEADER),              // 8 IPHeader
    layoutOf(SERVICE_FAMILY),         // 9 ServiceFamily
    layoutOf(DIB),                    // 10 SupportedServicesDIB
    layoutOf(TUNNELING_CRD),          // 11 TunnelingCRD
    layoutOf(TUNNELING_CRI),          // 12 TunnelingCRI
};
// Twelve ids plus row 0. This stops a missing or surplus row at compile time, but not two rows in
// the wrong order.
static_assert(std::size(LAYOUT_BY_ID) == 13, "one layout per ip registry id");

} // namespace

// "HPAI_IPV4" has id 7, so row 7 supplies its four fields; an unknown name gets row 0, which has
// none.
std::vector<std::string> getFieldNames(const std::string& frameName)
{
    return fieldNames(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName));
}

void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    storeFieldAttributes(layoutByRegistryId<FrameNameRegistry>(LAYOUT_BY_ID, frameName), attributes);
}

} // namespace ip
} // namespace frame
} // namespace lumora
