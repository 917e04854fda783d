#ifndef Lumora_Access_Usb_KnxUsbDeviceTable_INCLUDED
#define Lumora_Access_Usb_KnxUsbDeviceTable_INCLUDED

#include <cstddef>
#include <cstdint>

namespace lumora {
namespace access {

/// One KNX USB interface model by its USB ids.
struct KnxUsbDeviceId
{
    uint16_t vendorId;
    uint16_t productId;
};

/// The KNX USB interfaces the program accepts, in a fixed order (see the
/// .cpp). The udev rule shipped with the project
/// (packaging/linux/60-knx-usb-interfaces.rules) must list the same ids.
const KnxUsbDeviceId* acceptedKnxUsbDevices(std::size_t& count);

/// The interface model whose device feature answers get the longer wait.
const KnxUsbDeviceId SLOW_FEATURE_INTERFACE = {0x0908, 0x02DC};

} // namespace access
} // namespace lumora

#endif
