#ifndef Lumora_FrameIp_FrameNameRegistry_INCLUDED
#define Lumora_FrameIp_FrameNameRegistry_INCLUDED

#include "frame/FrameNameTable.h"

namespace lumora {
namespace frame {
namespace ip {

/// The ip frame-name registry: the 12 KNXnet/IP structures (header, HPAI, CRI/CRD, DIBs; not the services), with their fixed ids 1 to 12,
/// on which the KNXnet/IP field catalogue switches. Ids are local to this registry.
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

} // namespace ip
} // namespace frame
} // namespace lumora

#endif
