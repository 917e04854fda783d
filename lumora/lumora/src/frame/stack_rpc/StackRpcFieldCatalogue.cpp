#include "frame/stack_rpc/StackRpcFieldCatalogue.h"

#include "frame/stack_rpc/FrameNameRegistry.h"

#include <iterator>

namespace lumora {
namespace frame {
namespace stack_rpc {

namespace {

// Every packet type begins with this 96-bit header; packet_id holds the
// magic "DvRc".
const FieldSpec HEADER[] = {
    {"packet_id", "32"}, {"version", "16"}, {"service", "16"}, {"status", "16"}, {"body_length", "16"},
};

const FieldSpec APP_CONTROL[] = {{"user_data", "-1"}};
const FieldSpec BUS_CONN_STATE_RESPONSE[] = {{"connection_state", "8"}};
const FieldSpec KNX_FRAME[] = {{"telegram_length", "8"}, {"frame", "-1"}};
const FieldSpec LOCAL_M_PROP_READ_REQUEST[] = {
    {"interface_object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
    {"number_of_elements", "8"}, {"start_index", "8"},
};
const FieldSpec LOCAL_M_PROP_WITH_DATA[] = {
    {"interface_object_type", "16"}, {"object_instance", "8"}, {"property_id", "8"},
    {"number_of_elements", "8"}, {"start_index", "8"}, {"data", "-1"},
};
// Ten individual addresses (their count in num_ind_addr) and one mask bit per
// 16-bit group address (8192 bytes).
const FieldSpec SET_ADDR_FILTER[] = {
    {"num_ind_addr", "16"}, {"num_grp_addr", "16"},
    {"ind_addr1", "16"}, {"ind_addr2", "16"}, {"ind_addr3", "16"}, {"ind_addr4", "16"},
    {"ind_addr5", "16"}, {"ind_addr6", "16"}, {"ind_addr7", "16"}, {"ind_addr8", "16"},
    {"ind_addr9", "16"}, {"ind_addr10", "16"}, {"gr_msk", "65536"},
};
const FieldSpec DV_RPC_PACKET[] = {{"body", "-1"}};

const FieldLayout HEADER_ONLY = {nullptr, 0};

// The fields behind the header. Index: stack_rpc registry id; row 0 stands
// for names outside the registry.
const FieldLayout BODY_BY_ID[] = {
    HEADER_ONLY,
    layoutOf(APP_CONTROL),               // 1 AppControl
    HEADER_ONLY,                         // 2 Authorize
    HEADER_ONLY,                         // 3 BusConnStateRequest
    layoutOf(BUS_CONN_STATE_RESPONSE),   // 4 BusConnStateResponse
    HEADER_ONLY,                         // 5 ClearAddrFilter
    layoutOf(KNX_FRAME),                 // 6 KnxFrame
    layoutOf(LOCAL_M_PROP_READ_REQUEST), // 7 LocalMPropReadRequest
    layoutOf(LOCAL_M_PROP_WITH_DATA),    // 8 LocalMPropReadResponse
    layoutOf(LOCAL_M_PROP_WITH_DATA),    // 9 LocalMPropWriteRequest
    layoutOf(LOCAL_M_PROP_WITH_DATA),    // 10 LocalMPropWriteResponse
    layoutOf(SET_ADDR_FILTER),           // 11 SetAddrFilter
    layoutOf(DV_RPC_PACKET),             // 12 DvRpcPacket
    HEADER_ONLY,                         // 13 DvRpcPacketHeader
};
static_assert(std::size(BODY_BY_ID) == 14, "one body layout per stack_rpc registry id");

} // namespace

std::vector<std::string> getFieldNames(const std::string& frameName)
{
    std::vector<std::string> names;
    const std::size_t id = registryIdWithin<FrameNameRegistry>(std::size(BODY_BY_ID), frameName);
    if (id == 0)
        return names;
    appendFieldNames(layoutOf(HEADER), names);
    appendFieldNames(BODY_BY_ID[id], names);
    return names;
}

void getFieldAttributes(const std::string& frameName, FieldAttributeMap& attributes)
{
    const std::size_t id = registryIdWithin<FrameNameRegistry>(std::size(BODY_BY_ID), frameName);
    if (id == 0)
        return;
    storeFieldAttributes(layoutOf(HEADER), attributes);
    storeFieldAttributes(BODY_BY_ID[id], attributes);
}

} // namespace stack_rpc
} // namespace frame
} // namespace lumora
