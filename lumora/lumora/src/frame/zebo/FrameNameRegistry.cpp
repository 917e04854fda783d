#include "frame/zebo/FrameNameRegistry.h"

namespace lumora {
namespace frame {
namespace zebo {

namespace {

const FrameNameEntry ZEBO_FRAMES[] = {
    {"ZeboService", 1},
    {"ZeboServiceTCP", 2},
    {"ConfigFlags", 3},
    {"DatapointDescriptionItem", 4},
    {"DatapointValueItem", 5},
    {"DescriptionStringItem", 6},
    {"ServerItem", 7},
    {"SetDatapointValueItem", 8},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(ZEBO_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // Built thread-safely by the first caller, again after a failed build.
    static const FrameNameRegistry registry;
    return registry;
}

} // namespace zebo
} // namespace frame
} // namespace lumora
