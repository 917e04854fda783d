#ifndef Lumora_Access_Hid_UsbDriverImpl_INCLUDED
#define Lumora_Access_Hid_UsbDriverImpl_INCLUDED

#include "access/hid/UsbDeviceList.h"

#include <memory>
#include <mutex>
#include <string>

namespace lumora {
namespace io {
namespace usb {

class HidDevice;

/// The KNX USB driver: opens one HID device by its index in the process-wide
/// device list, reads input reports with a time-out and writes output
/// reports, and turns failures into Poco exceptions with fixed texts.
///
/// The device list and the device filter are process-wide (see
/// UsbDeviceList); the HID access underneath is HidDeviceLayer::instance().
/// One reader (the USB transport's receive worker) and any number of writers
/// may use a driver at the same time; open and close come from the owner.
/// Log texts go to "lumora.io.usb.UsbDriverImpl_WIN32".
class UsbDriverImpl
{
public:
    /// How long one read waits for a report.
    static constexpr int READ_TIMEOUT_MS = 200;

    /// The process-wide device filter, empty when first made.
    static UsbDeviceFilter& deviceFilter();
    /// The process-wide device list, filled once by enumerate when first made.
    static UsbDeviceList& getDeviceList();
    /// Refreshes the device list from the HID layer through the filter.
    static void enumerate();

    /// Closed.
    UsbDriverImpl();
    /// Closes the device when open.
    ~UsbDriverImpl();

    UsbDriverImpl(const UsbDriverImpl&) = delete;
    UsbDriverImpl& operator=(const UsbDriverImpl&) = delete;

    /// Opens list entry index and keeps its ids and texts; nothing when a
    /// device is already open. Poco::IOException "Failed to open usb port
    /// (index: %u).\nUSB Interface not exist or already opened" when index is
    /// past the list or the device cannot be opened.
    void open(unsigned index);
    /// Closes the device when one is open.
    void close();
    bool isOpen() const;
    /// Reads one report (at most READ_TIMEOUT_MS). 0 when closed or when
    /// nothing came. Poco::IOException "Interface not connected" when the
    /// device is gone, else Poco::IOException (no message, code = error).
    int read(unsigned char* buffer, int length);
    /// Writes one report. Poco::Exception "Port not open" when closed;
    /// Poco::IOException "Interface not connected", "USB driver: Send Error
    /// (WriteFile error %d)", "USB driver: Send Error (WaitForSingleObject
    /// Timeout)" or "USB driver: Send Error (GetOverlappedResult error %d)".
    void write(const unsigned char* data, int length);

    int getIndex() const { return _index; }
    unsigned getVendorId() const { return _vendorId; }
    unsigned getProductId() const { return _productId; }
    std::string getManufacturerString() const { return _manufacturerString; }
    std::string getProductString() const { return _productString; }
    std::string getSerialNumberString() const { return _serialNumberString; }

private:
    std::shared_ptr<HidDevice> currentDevice() const;

    int _index{0};
    int _readTimeoutMs{READ_TIMEOUT_MS};
    mutable std::mutex _deviceMutex; // guards _device only, never held while waiting
    std::shared_ptr<HidDevice> _device;
    unsigned _vendorId{0};
    unsigned _productId{0};
    std::string _manufacturerString;
    std::string _productString;
    std::string _serialNumberString;
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
