/*
 * Holds the one process-wide HID layer behind a mutex, makes the hidraw layer on first use and
 * lets a caller swap in another.
 */
#include "access/hid/HidDeviceLayer.h"

#include "access/hid/HidrawDeviceLayer.h"

#include <mutex>

namespace lumora {
namespace io {
namespace usb {

namespace {

std::mutex& layerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Call with layerMutex held: the reference reaches the shared pointer itself, which instance and
// setInstance both read and replace.
HidDeviceLayer::Ptr& currentLayer()
{
    static HidDeviceLayer::Ptr layer;
    return layer;
}

} // namespace

HidDeviceLayer::~HidDeviceLayer() = default;

HidDeviceLayer::Ptr HidDeviceLayer::instance()
{
    std::lock_guard<std::mutex> lock(layerMutex());
    if (!currentLayer())
        currentLayer() = std::make_shared<HidrawDeviceLayer>();
    return currentLayer();
}

HidDeviceLayer::Ptr HidDeviceLayer::setInstance(Ptr layer)
{
    std::lock_guard<std::mutex> lock(layerMutex());
    Ptr previous = currentLayer();
    currentLayer() = layer;
    return previous;
}

// One id of 0 is no wildcard: 0 with 0x0490 matches only a device that has exactly these ids.
bool HidDeviceLayer::matches(const HidDeviceInfo& info, uint16_t vendorId, uint16_t productId)
{
    return (vendorId == 0 && productId == 0) || (info.vendorId == vendorId && info.productId == productId);
}

} // namespace usb
} // namespace io
} // namespace lumora
