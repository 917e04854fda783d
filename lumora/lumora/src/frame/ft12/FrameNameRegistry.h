#ifndef Lumora_FrameFt12_FrameNameRegistry_INCLUDED
#define Lumora_FrameFt12_FrameNameRegistry_INCLUDED

#include "frame/FrameNameTable.h"

namespace lumora {
namespace frame {
namespace ft12 {

/// The ft12 frame-name registry: the 3 FT1.2 frame types, with their fixed ids 1 to 3,
/// on which the FT1.2 field catalogue switches. Ids are local to this registry.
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

} // namespace ft12
} // namespace frame
} // namespace lumora

#endif
