#include "frame/ft12/FrameNameRegistry.h"

namespace lumora {
namespace frame {
namespace ft12 {

namespace {

const FrameNameEntry FT12_FRAMES[] = {
    {"AckFrame", 1},
    {"FixedLengthFrame", 2},
    {"VariableLengthFrame", 3},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(FT12_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // Built thread-safely by the first caller, again after a failed build.
    static const FrameNameRegistry registry;
    return registry;
}

} // namespace ft12
} // namespace frame
} // namespace lumora
