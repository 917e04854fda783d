#ifndef Lumora_Tests_Support_SimulatedHidLayer_INCLUDED
#define Lumora_Tests_Support_SimulatedHidLayer_INCLUDED

#include "access/hid/HidDeviceLayer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// The device side of one simulated HID device: what the host writes goes
/// to the write handler (or is only recorded), what the device sends is
/// queued with pushReport for the host's reads. At most one host handle is
/// open at a time (a second open fails, as a busy device does). unplug makes
/// every read and write of the open handle fail with ENODEV. Any thread.
class SimulatedHidEndpoint
{
public:
    using Bytes = std::vector<uint8_t>;
    using Ptr = std::shared_ptr<SimulatedHidEndpoint>;
    /// Called on the writing thread for every report the host writes.
    using WriteHandler = std::function<void(const Bytes& report)>;

    void setWriteHandler(WriteHandler handler);
    /// Queues a report for the host's next read.
    void pushReport(const Bytes& report);
    /// The device is gone: reads and writes fail with ENODEV from now on.
    void unplug();
    /// Later writes return this writeReport result (e.g. WRITE_TIMEOUT); 0 = normal.
    void failWrites(int result, int error);
    /// Later writes throw std::runtime_error with this text, as a platform
    /// HID access may fail with no Poco exception; empty: writes work again.
    void throwOnWrites(const std::string& text);

    std::vector<Bytes> written() const;
    /// True once count reports were written, false after timeoutMs.
    bool waitForWritten(std::size_t count, int timeoutMs) const;
    bool isOpen() const;
    /// Waits until no host handle is open; false after timeoutMs.
    bool waitUntilClosed(int timeoutMs) const;

private:
    friend class SimulatedHidDevice;
    friend class SimulatedHidLayer;

    bool attach();
    void detach();
    int read(uint8_t* buffer, std::size_t length, int timeoutMs, int& error);
    int write(const uint8_t* data, std::size_t length, int& error);

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    WriteHandler _handler;
    std::deque<Bytes> _toHost;
    std::vector<Bytes> _written;
    bool _unplugged = false;
    bool _open = false;
    int _writeResult = 0;
    int _writeError = 0;
    std::string _writeThrow;
};

/// A HID device layer of simulated devices, in the order they were added.
class SimulatedHidLayer : public io::usb::HidDeviceLayer
{
public:
    using Ptr = std::shared_ptr<SimulatedHidLayer>;

    /// endpoint null: listed, but every open fails.
    void addDevice(const io::usb::HidDeviceInfo& info, SimulatedHidEndpoint::Ptr endpoint);
    /// addDevice, then the device's ids into the process-wide device filter
    /// and the process-wide device list refreshed: a KNX USB interface ready
    /// to be opened by its index.
    void attachAccepted(const io::usb::HidDeviceInfo& info, SimulatedHidEndpoint::Ptr endpoint);
    void removeAll();

    std::vector<io::usb::HidDeviceInfo> enumerateHidDevices(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<io::usb::HidDevice> openHidDevice(const std::string& path) override;

private:
    struct Entry
    {
        io::usb::HidDeviceInfo info;
        SimulatedHidEndpoint::Ptr endpoint;
    };
    std::mutex _mutex;
    std::vector<Entry> _entries;
};

/// Puts a layer in place of the process-wide HID layer for its lifetime
/// and empties the process-wide device filter and list around it.
class ScopedHidLayer
{
public:
    explicit ScopedHidLayer(io::usb::HidDeviceLayer::Ptr layer);
    ~ScopedHidLayer();

    ScopedHidLayer(const ScopedHidLayer&) = delete;
    ScopedHidLayer& operator=(const ScopedHidLayer&) = delete;

private:
    io::usb::HidDeviceLayer::Ptr _previous;
};

/// A HidDeviceInfo for a simulated device at path.
io::usb::HidDeviceInfo hidDeviceInfo(const std::string& path, uint16_t vendorId, uint16_t productId,
                                     const std::string& serialNumber = "00C5000012AB");

} // namespace test
} // namespace lumora

#endif
