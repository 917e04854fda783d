#include "frame/usb/FrameNameRegistry.h"

namespace lumora {
namespace frame {
namespace usb {

namespace {

const FrameNameEntry USB_FRAMES[] = {
    {"HIDReportFrame", 1},
    {"HIDReportFramePartial", 2},
    {"HIDReportFrameStart", 3},
};

} // namespace

FrameNameRegistry::FrameNameRegistry() : FrameNameTable(USB_FRAMES)
{
}

const FrameNameRegistry& FrameNameRegistry::instance()
{
    // Built thread-safely by the first caller, again after a failed build.
    static const FrameNameRegistry registry;
    return registry;
}

} // namespace usb
} // namespace frame
} // namespace lumora
