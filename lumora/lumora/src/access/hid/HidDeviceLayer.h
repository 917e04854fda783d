#ifndef Lumora_Access_Hid_HidDeviceLayer_INCLUDED
#define Lumora_Access_Hid_HidDeviceLayer_INCLUDED

#include "access/hid/HidDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora {
namespace io {
namespace usb {

/// What enumeration learns of one HID device.
struct HidDeviceInfo
{
    /// The key for opening (on Linux the /dev/hidrawN node).
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    /// UTF-8; empty when the device gives none.
    std::string serialNumber;
    std::string manufacturer;
    std::string product;
    uint16_t releaseNumber = 0;
    /// Of the first top-level collection; 0 when the descriptor is unreadable.
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    /// The USB interface number; -1 when unknown.
    int interfaceNumber = -1;
};

/// Enumerates HID devices and opens them by path. The process has one
/// instance (instance()); tests replace it with a simulated layer
/// (setInstance) before any driver uses it. Implementations must be safe to
/// call from several threads.
class HidDeviceLayer
{
public:
    using Ptr = std::shared_ptr<HidDeviceLayer>;

    virtual ~HidDeviceLayer();

    /// Every present HID device with the given ids, in a stable order;
    /// vendorId and productId both 0 list all devices.
    virtual std::vector<HidDeviceInfo> enumerateHidDevices(uint16_t vendorId, uint16_t productId) = 0;
    /// The device at path opened for reading and writing; an empty pointer
    /// when it cannot be opened.
    virtual std::unique_ptr<HidDevice> openHidDevice(const std::string& path) = 0;

    /// The process-wide layer: the Linux hidraw layer on /sys and /dev unless
    /// replaced. Any thread.
    static Ptr instance();
    /// Replaces the process-wide layer (an empty pointer restores the
    /// default one) and returns the previous one. Any thread; drivers opened
    /// earlier keep their devices.
    static Ptr setInstance(Ptr layer);

protected:
    /// True when both ids are 0 (every device) or both equal the device's.
    static bool matches(const HidDeviceInfo& info, uint16_t vendorId, uint16_t productId);
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
