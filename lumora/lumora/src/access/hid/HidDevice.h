#ifndef Lumora_Access_Hid_HidDevice_INCLUDED
#define Lumora_Access_Hid_HidDevice_INCLUDED

// The HID device layer under the KNX USB driver.
//
// HidDevice          one open HID device: timed input-report reads, bounded
//                    output-report writes, feature reports, report descriptor
// HidDeviceLayer     enumerates HID devices and opens one by its path; one
//                    process-wide instance that tests replace by a simulation
// HidrawDeviceLayer  the Linux layer: sysfs enumeration, /dev/hidrawN
// HidrawDevice       the Linux device: poll time-outs and HIDIOC* ioctls
// UsbDeviceList      the process-wide device filter and device list
// UsbDriverImpl      the KNX USB driver: open by list index, read, write,
//                    failures as Poco exceptions
//
// Calling sequence: UsbDriverImpl::enumerate -> HidDeviceLayer::enumerateHidDevices
//   -> device list (filtered); UsbDriverImpl::open(index) -> openHidDevice(path);
//   read -> readReport (at most the read timeout); write -> writeReport
//   (at most 1000 ms).
// Threads: one reader (the USB transport's receive worker) and any number of
// writers use one device at a time; a device keeps its read and write paths
// apart. Ownership: the driver owns its device; the layer owns nothing it
// hands out.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {
namespace io {
namespace usb {

/// One open HID device. Reads and writes may run at the same time on two
/// threads (one of each); the last error is kept per device.
class HidDevice
{
public:
    /// writeReport results below 0.
    static constexpr int WRITE_FAILED = -1;
    static constexpr int WRITE_TIMEOUT = -2;
    static constexpr int WRITE_INCOMPLETE = -3;
    /// How long a write may wait for the device to take the report.
    static constexpr int WRITE_TIMEOUT_MS = 1000;

    virtual ~HidDevice();

    /// Reads one input report into buffer, at most length bytes. Waits at
    /// most timeoutMs (negative: without limit). Result: the bytes of the
    /// report (a leading report id 0 dropped), 0 when none came in time, -1
    /// on failure (getLastError tells why).
    virtual int readReport(uint8_t* buffer, std::size_t length, int timeoutMs) = 0;
    /// Writes one output report of exactly length bytes, waiting at most
    /// WRITE_TIMEOUT_MS for the device. Result: the bytes written, or
    /// WRITE_FAILED, WRITE_TIMEOUT, WRITE_INCOMPLETE.
    virtual int writeReport(const uint8_t* data, std::size_t length) = 0;
    /// Sends a feature report (first byte: report id). Bytes sent or -1.
    virtual int setFeatureReport(const uint8_t* data, std::size_t length) = 0;
    /// Reads a feature report; buffer[0] holds the report id on entry. Bytes
    /// read or -1.
    virtual int getFeatureReport(uint8_t* buffer, std::size_t length) = 0;
    /// The device's report descriptor; empty (last error set) on failure.
    virtual std::vector<uint8_t> getReportDescriptor() = 0;

    /// The error number of the last failure of this device (an errno value).
    int getLastError() const { return _lastError; }
    /// True for the error numbers that mean the device is gone (unplugged).
    static bool isNotConnectedError(int error);

protected:
    void setLastError(int error) { _lastError = error; }

private:
    std::atomic<int> _lastError{0};
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
