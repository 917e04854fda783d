#include "access/usb/KnxUsbDeviceTable.h"

namespace lumora {
namespace access {

namespace {

// The KNX USB interfaces the program accepts: (vendor id, product id). Only
// HID devices listed here are offered as KNX USB ports. Keep the udev rule
// packaging/linux/60-knx-usb-interfaces.rules in step with this table (a
// test compares the two).
const KnxUsbDeviceId ACCEPTED_KNX_USB_DEVICES[] = {
    {0x0E77, 0x0104}, // Weinzierl KNX USB Interface
    {0x0E77, 0x0141}, // Weinzierl KNX USB Interface
    {0x135E, 0x0020}, // Insta KNX USB data interfaces (several brands)
    {0x135E, 0x0021},
    {0x135E, 0x0022},
    {0x135E, 0x0023},
    {0x135E, 0x0024},
    {0x135E, 0x0025},
    {0x135E, 0x0026},
    {0x145C, 0x1330}, // Busch-Jaeger KNX USB interface
    {0x147B, 0x5120}, // ABB USB/S1.1
    {0x0908, 0x02DC}, // Siemens KNX USB interface
    {0x16D0, 0x0490}, // MDT KNX USB interface
    {0x16D0, 0x0491},
};

} // namespace

const KnxUsbDeviceId* acceptedKnxUsbDevices(std::size_t& count)
{
    count = sizeof(ACCEPTED_KNX_USB_DEVICES) / sizeof(ACCEPTED_KNX_USB_DEVICES[0]);
    return ACCEPTED_KNX_USB_DEVICES;
}

} // namespace access
} // namespace lumora
