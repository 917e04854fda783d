#include "frame/ip/FrameNameRegistry.h"

namespace lumora {
namespace frame {
namespace ip {

namespace {

const FrameNameEntry IP_FRAMES[] = {
    {"CRD", 1},
    {"CRI", 2},
    {"ConnectionHeader", 3},
    {"DIB", 4},
    {"DeviceInformationDIB", 5},
    {"HPAI", 6},
    {"HPAI_IPV4", 7},
    {"IPHeader", 8},
    {"ServiceFamily", 9},
    {"SupportedServicesDIB", 10},
    {"TunnelingCRD", 11},
    {"TunnelingCRI", 12},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(IP_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // Built thread-safely by the first caller, again after a failed build.
    static const FrameNameRegistry registry;
    return registry;
}

} // namespace ip
} // namespace frame
} // namespace lumora
