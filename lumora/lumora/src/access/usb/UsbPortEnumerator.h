#ifndef Lumora_Access_Usb_UsbPortEnumerator_INCLUDED
#define Lumora_Access_Usb_UsbPortEnumerator_INCLUDED

#include "utility/PropertyCollection.h"

#include <string>
#include <vector>

namespace lumora {
namespace io {
namespace usb {
class UsbDeviceFilter;
}
}
namespace access {

/// Finds the KNX USB interfaces attached to the computer and turns each into
/// a port description. Stateless; the device filter and list live in the
/// HID driver. A search blocks its caller for one full port open and close
/// per device. Log texts go to "lumora.access.UsbPortEnumerator".
namespace UsbPortEnumerator {

/// Clears the HID driver's device filter and fills it with the accepted
/// KNX USB interfaces. Called when a port holder is made.
void setupDeviceFilter();
/// Appends the accepted device table to filter, in table order.
void installDeviceTable(io::usb::UsbDeviceFilter& filter);
/// search("knx.usb", out, probe).
int searchUsbPorts(std::vector<utility::PropertyCollection>& out, bool probe);
/// Refreshes the driver's device list; for each device, when probe is false
/// or the probe succeeds, appends a description with the device keys.
/// Returns the number of devices in the list. A failed refresh throws.
int search(const std::string& type, std::vector<utility::PropertyCollection>& out, bool probe);
/// Opens a port of type on device index and copies its properties into
/// description; false when anything fails. The port is closed again.
bool probe(const std::string& type, unsigned index, utility::PropertyCollection& description);

} // namespace UsbPortEnumerator
} // namespace access
} // namespace lumora

#endif
