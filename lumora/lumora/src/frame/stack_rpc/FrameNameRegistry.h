#ifndef Lumora_FrameStackRpc_FrameNameRegistry_INCLUDED
#define Lumora_FrameStackRpc_FrameNameRegistry_INCLUDED

#include "frame/FrameNameTable.h"

namespace lumora {
namespace frame {
namespace stack_rpc {

/// The stack_rpc frame-name registry: the 13 stack RPC packet types, with their fixed ids 1 to 13,
/// on which the stack RPC field catalogue switches. Ids are local to this registry.
class FrameNameRegistry : public FrameNameTable
{
public:
    /// The process's one registry, built on the first call (thread-safe: one
    /// caller builds it, every caller gets the same object). When building
    /// fails for lack of memory the exception leaves this call and the next
    /// call builds it again. Never changed afterwards; destroyed at exit.
    static const FrameNameRegistry& instance();

private:
    FrameNameRegistry();
};

} // namespace stack_rpc
} // namespace frame
} // namespace lumora

#endif
