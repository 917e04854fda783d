#ifndef Lumora_FrameZebo_FrameNameRegistry_INCLUDED
#define Lumora_FrameZebo_FrameNameRegistry_INCLUDED

#include "frame/FrameNameTable.h"

namespace lumora {
namespace frame {
namespace zebo {

/// The zebo frame-name registry: the 8 object-server (ZEBO) frame types: the service frame, the TCP frame, the configuration-flags byte and the body items, with their fixed ids 1 to 8,
/// on which the object-server field catalogue switches. Ids are local to this registry.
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

} // namespace zebo
} // namespace frame
} // namespace lumora

#endif
