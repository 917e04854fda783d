#ifndef Lumora_Access_Hid_HidrawDeviceLayer_INCLUDED
#define Lumora_Access_Hid_HidrawDeviceLayer_INCLUDED

#include "access/hid/HidDeviceLayer.h"

#include <string>

namespace lumora {
namespace io {
namespace usb {

/// The HID device layer on Linux's hidraw driver.
///
/// Enumeration walks <sysfs>/class/hidraw/*: the ids come from the HID
/// device's uevent ("HID_ID=bus:vendor:product"), the strings, release
/// number and interface number from the sysfs attributes of the USB
/// interface and USB device above it ("manufacturer", "product", "serial",
/// "bcdDevice", "bInterfaceNumber"; "HID_UNIQ" stands in for a missing
/// serial number), usage page and usage from the HID device's
/// "report_descriptor". A device's path is <dev>/hidrawN. Devices are listed
/// in the order of their hidraw number.
///
/// Users need read and write access to /dev/hidraw*: the udev rule that
/// ships with the project grants it for the accepted KNX USB interfaces.
/// Stateless apart from the two roots; safe from any thread.
class HidrawDeviceLayer : public HidDeviceLayer
{
public:
    /// sysfsRoot and devRoot: where sysfs and the device nodes are mounted
    /// (tests pass a fake tree).
    explicit HidrawDeviceLayer(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");
    ~HidrawDeviceLayer() override;

    std::vector<HidDeviceInfo> enumerateHidDevices(uint16_t vendorId, uint16_t productId) override;
    /// Opens the node read-write, non-blocking; an empty pointer when the
    /// node is missing or access is refused.
    std::unique_ptr<HidDevice> openHidDevice(const std::string& path) override;

    /// The usage page and usage of the first Usage Page and Usage items of a
    /// report descriptor (0 for one that is not found). Never throws.
    static void readTopLevelUsage(const std::vector<uint8_t>& descriptor, uint16_t& usagePage, uint16_t& usage);

private:
    bool readNode(const std::string& name, HidDeviceInfo& info) const;

    std::string _sysfsRoot;
    std::string _devRoot;
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
