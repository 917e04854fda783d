/*
 * Stands in for USB HID hardware: a layer lists simulated devices and opens them, and an endpoint
 * plays the device behind each open handle. A host write goes through the handle into the
 * endpoint, which records it and passes it to the write handler; pushed reports wait in a queue
 * for the host's next read. Each endpoint has one mutex and one condition variable, and its
 * blocking reads and waits sleep on them. The layer has its own mutex, which is taken before an
 * endpoint's, never after it. The scope class swaps the layer into the process-wide slot and back.
 */
#include "support/SimulatedHidLayer.h"

#include "access/hid/UsbDriverImpl.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace lumora {
namespace test {

/// The host's handle on an endpoint.
class SimulatedHidDevice : public io::usb::HidDevice
{
public:
    explicit SimulatedHidDevice(SimulatedHidEndpoint::Ptr endpoint) : _endpoint(std::move(endpoint)) {}
    // Makes the endpoint free for the next open and wakes waitUntilClosed. The shared pointer
    // keeps the endpoint alive here even if the layer has already dropped its entry.
    ~SimulatedHidDevice() override { _endpoint->detach(); }

    int readReport(uint8_t* buffer, std::size_t length, int timeoutMs) override
    {
        int error = 0;
        const int count = _endpoint->read(buffer, length, timeoutMs, error);
        // A count of 0 is a timeout, not an error, so it leaves the last error as it was.
        if (count < 0)
            setLastError(error);
        return count;
    }
    int writeReport(const uint8_t* data, std::size_t length) override
    {
        int error = 0;
        const int rc = _endpoint->write(data, length, error);
        if (rc < 0)
            setLastError(error);
        return rc;
    }
    int setFeatureReport(const uint8_t*, std::size_t) override { return unsupported(); }
    int getFeatureReport(uint8_t*, std::size_t) override { return unsupported(); }
    std::vector<uint8_t> getReportDescriptor() override
    {
        unsupported();
        return {};
    }

private:
    // Common failure of the calls that have no simulation behind them. getReportDescriptor has no
    // result code to carry the -1, so it returns an empty vector instead.
    int unsupported()
    {
        setLastError(ENOTTY);
        return -1;
    }

    SimulatedHidEndpoint::Ptr _endpoint;
};

void SimulatedHidEndpoint::setWriteHandler(WriteHandler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = std::move(handler);
}

void SimulatedHidEndpoint::pushReport(const Bytes& report)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _toHost.push_back(report);
    _changed.notify_all();
}

// Lasting: nothing resets the flag, so later opens fail as well. The handle still counts as open
// until it is destroyed.
void SimulatedHidEndpoint::unplug()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _unplugged = true;
    _changed.notify_all();
}

// Only a negative result takes effect in write; any other value lets writes through.
void SimulatedHidEndpoint::failWrites(int result, int error)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _writeResult = result;
    _writeError = error;
}

void SimulatedHidEndpoint::throwOnWrites(const std::string& text)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _writeThrow = text;
}

std::vector<SimulatedHidEndpoint::Bytes> SimulatedHidEndpoint::written() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _written;
}

// The count runs over the endpoint's whole life, since _written is not cleared when the device is
// opened again.
bool SimulatedHidEndpoint::waitForWritten(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return _written.size() >= count; });
}

bool SimulatedHidEndpoint::isOpen() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _open;
}

bool SimulatedHidEndpoint::waitUntilClosed(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !_open; });
}

bool SimulatedHidEndpoint::attach()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_open || _unplugged)
        return false;
    _open = true;
    // Reports pushed before this open are dropped, so a test has to push after the host has opened
    // the device.
    _toHost.clear();
    return true;
}

void SimulatedHidEndpoint::detach()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _open = false;
    _changed.notify_all();
}

int SimulatedHidEndpoint::read(uint8_t* buffer, std::size_t length, int timeoutMs, int& error)
{
    std::unique_lock<std::mutex> lock(_mutex);
    auto ready = [&] { return _unplugged || !_toHost.empty(); };
    // A negative timeout waits without limit for a report or unplug; detach notifies too, but does
    // not satisfy the predicate. A timeout of 0 just polls.
    if (timeoutMs < 0)
        _changed.wait(lock, ready);
    else if (!_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return 0;
    // Tested before the queue is touched: reports still queued at unplug are not delivered.
    if (_unplugged)
    {
        error = ENODEV;
        return -1;
    }
    Bytes report = std::move(_toHost.front());
    _toHost.pop_front();
    std::memcpy(buffer, report.data(), std::min(length, report.size()));
    return static_cast<int>(report.size());
}

int SimulatedHidEndpoint::write(const uint8_t* data, std::size_t length, int& error)
{
    // Copied under the lock but called after its release, so the handler can answer with
    // pushReport on this same endpoint. With the non-recursive mutex still held, that would
    // deadlock.
    WriteHandler handler;
    const Bytes report(data, data + length);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The order decides which failure wins: unplugged, then a set result, then a set
        // exception. A write that fails in one of these ways is neither recorded nor handed to the
        // handler.
        if (_unplugged)
        {
            error = ENODEV;
            return -1;
        }
        if (_writeResult < 0)
        {
            error = _writeError;
            return _writeResult;
        }
        if (!_writeThrow.empty())
            throw std::runtime_error(_writeThrow);
        _written.push_back(report);
        _changed.notify_all();
        handler = _handler;
    }
    if (handler)
        handler(report);
    return static_cast<int>(length);
}

void SimulatedHidLayer::addDevice(const io::usb::HidDeviceInfo& info, SimulatedHidEndpoint::Ptr endpoint)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back({info, std::move(endpoint)});
}

void SimulatedHidLayer::attachAccepted(const io::usb::HidDeviceInfo& info, SimulatedHidEndpoint::Ptr endpoint)
{
    // addDevice has released the layer's lock on return, so enumerateHidDevices can take it if the
    // refresh calls back. The filter gets the ids before the refresh that depends on them.
    addDevice(info, std::move(endpoint));
    io::usb::UsbDriverImpl::deviceFilter().append(info.vendorId, info.productId);
    io::usb::UsbDriverImpl::enumerate();
}

// Handles already open share their endpoint and go on working. The process-wide device list is not
// refreshed here.
void SimulatedHidLayer::removeAll()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
}

std::vector<io::usb::HidDeviceInfo> SimulatedHidLayer::enumerateHidDevices(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<io::usb::HidDeviceInfo> result;
    for (const Entry& entry : _entries)
    {
        if (matches(entry.info, vendorId, productId))
            result.push_back(entry.info);
    }
    return result;
}

std::unique_ptr<io::usb::HidDevice> SimulatedHidLayer::openHidDevice(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Entry& entry : _entries)
    {
        // attach comes last because it marks the endpoint open. An entry with a null or busy
        // endpoint is passed over, and the search goes on to later entries with the same path.
        if (entry.info.path == path && entry.endpoint && entry.endpoint->attach())
            return std::unique_ptr<io::usb::HidDevice>(new SimulatedHidDevice(entry.endpoint));
    }
    return nullptr;
}

// The swap happens in the initializer, so the refresh in the body already runs with the new layer.
// Nested scopes must end in reverse order, or the wrong layer is put back.
ScopedHidLayer::ScopedHidLayer(io::usb::HidDeviceLayer::Ptr layer) :
    _previous(io::usb::HidDeviceLayer::setInstance(std::move(layer)))
{
    io::usb::UsbDriverImpl::deviceFilter().clear();
    io::usb::UsbDriverImpl::enumerate();
}

ScopedHidLayer::~ScopedHidLayer()
{
    // The previous layer goes back first, so that the refresh below no longer runs on the
    // simulated one.
    io::usb::HidDeviceLayer::setInstance(_previous);
    io::usb::UsbDriverImpl::deviceFilter().clear();
    io::usb::UsbDriverImpl::enumerate();
}

io::usb::HidDeviceInfo hidDeviceInfo(const std::string& path, uint16_t vendorId, uint16_t productId,
                                     const std::string& serialNumber)
{
    io::usb::HidDeviceInfo info;
    info.path = path;
    info.vendorId = vendorId;
    info.productId = productId;
    info.serialNumber = serialNumber;
    info.manufacturer = "Simulated Maker";
    info.product = "Simulated KNX USB Interface";
    info.interfaceNumber = 0;
    return info;
}

} // namespace test
} // namespace lumora
