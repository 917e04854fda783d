#include "frame/stack_rpc/FrameNameRegistry.h"

namespace lumora {
namespace frame {
namespace stack_rpc {

namespace {

const FrameNameEntry STACK_RPC_FRAMES[] = {
    {"AppControl", 1},
    {"Authorize", 2},
    {"BusConnStateRequest", 3},
    {"BusConnStateResponse", 4},
    {"ClearAddrFilter", 5},
    {"KnxFrame", 6},
    {"LocalMPropReadRequest", 7},
    {"LocalMPropReadResponse", 8},
    {"LocalMPropWriteRequest", 9},
    {"LocalMPropWriteResponse", 10},
    {"SetAddrFilter", 11},
    {"DvRpcPacket", 12},
    {"DvRpcPacketHeader", 13},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(STACK_RPC_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // Built thread-safely by the first caller, again after a failed build.
    static const FrameNameRegistry registry;
    return registry;
}

} // namespace stack_rpc
} // namespace frame
} // namespace lumora
