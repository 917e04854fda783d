/*
 * Opens a HID device by its place in the shared device list and passes reports between it and the
 * caller, turning error results into exceptions. enumerate refills the list through the filter,
 * open looks up a path there and has the HID layer open it, and read and write then work on that
 * device. They take their own share of the device under a short lock and wait without it, so close
 * can run meanwhile. The filter has to be filled before a refresh for devices to appear.
 */
#include "access/hid/UsbDriverImpl.h"

#include "access/hid/HidDeviceLayer.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <algorithm>

namespace lumora {
namespace io {
namespace usb {

namespace {

Poco::Logger& logger()
{
    return Poco::Logger::get("lumora.io.usb.UsbDriverImpl_WIN32");
}

[[noreturn]] void throwNotConnected()
{
    throw Poco::IOException("Interface not connected");
}

} // namespace

UsbDeviceFilter& UsbDriverImpl::deviceFilter()
{
    static UsbDeviceFilter filter;
    return filter;
}

UsbDeviceList& UsbDriverImpl::getDeviceList()
{
    static UsbDeviceList list;
    static std::once_flag filled;
    // call_once lets one thread fill the list while others wait. If the refresh throws, the flag
    // stays unset and the next call tries again.
    std::call_once(filled, [] { list.refresh(*HidDeviceLayer::instance(), deviceFilter()); });
    return list;
}

void UsbDriverImpl::enumerate()
{
    getDeviceList().refresh(*HidDeviceLayer::instance(), deviceFilter());
}

UsbDriverImpl::UsbDriverImpl() = default;

UsbDriverImpl::~UsbDriverImpl()
{
    close();
}

// The returned share keeps the device alive for the caller even if close runs right afterwards.
std::shared_ptr<HidDevice> UsbDriverImpl::currentDevice() const
{
    std::lock_guard<std::mutex> lock(_deviceMutex);
    return _device;
}

void UsbDriverImpl::open(unsigned index)
{
    // An open driver keeps its device even when another index is asked for; close it first to
    // switch.
    if (currentDevice())
        return;
    UsbDeviceRecord record;
    std::shared_ptr<HidDevice> device;
    // lookup copies the entry, so a refresh during the opening cannot change the path or the texts
    // stored below.
    if (getDeviceList().lookup(index, record) && !record.path.empty())
        device = HidDeviceLayer::instance()->openHidDevice(record.path);
    if (!device)
        throw Poco::IOException(
            Poco::format("Failed to open usb port (index: %u).\nUSB Interface not exist or already opened", index));

    // The members are set only after the device has opened, so a failed open leaves the earlier
    // index, ids and texts as they were.
    std::lock_guard<std::mutex> lock(_deviceMutex);
    _device = device;
    _index = static_cast<int>(index);
    _vendorId = record.vendorId;
    _productId = record.productId;
    _manufacturerString = record.manufacturerString;
    _productString = record.productString;
    _serialNumberString = record.serialNumberString;
}

void UsbDriverImpl::close()
{
    // The share is moved out under the lock and released after it, so closing the node does not
    // hold up threads waiting in currentDevice.
    std::shared_ptr<HidDevice> device;
    {
        std::lock_guard<std::mutex> lock(_deviceMutex);
        device.swap(_device);
    }
    // A read still running on the receive worker keeps its own share; the
    // node closes when the last share goes.
}

bool UsbDriverImpl::isOpen() const
{
    return currentDevice() != nullptr;
}

int UsbDriverImpl::read(unsigned char* buffer, int length)
{
    const std::shared_ptr<HidDevice> device = currentDevice();
    if (!device || length <= 0)
        return 0;
    // A time-out gives 0, the same result as a closed port; callers that must tell them apart need
    // isOpen.
    const int count = device->readReport(buffer, static_cast<std::size_t>(length), _readTimeoutMs);
    if (count < 0)
    {
        const int error = device->getLastError();
        if (HidDevice::isNotConnectedError(error))
            throwNotConnected();
        // This constructor takes the error number as the exception's code, so callers find it in
        // code() and not in the text.
        throw Poco::IOException(error);
    }
    if (count > 0 && logger().debug())
    {
        logger().debug(Poco::format("usb rx: %z byte(s)", static_cast<std::size_t>(count)));
        // count is the size of the whole report and can exceed length, so the dump is limited to
        // what the buffer holds: 64 received with a length of 32 dumps 32 bytes.
        logger().dump("", buffer, static_cast<std::size_t>(std::min(count, length)), Poco::Message::PRIO_DEBUG);
    }
    return count;
}

void UsbDriverImpl::write(const unsigned char* data, int length)
{
    const std::shared_ptr<HidDevice> device = currentDevice();
    if (!device)
        throw Poco::Exception("Port not open");
    if (logger().debug())
    {
        logger().debug(Poco::format("usb tx: %z byte(s)", static_cast<std::size_t>(length)));
        logger().dump("", data, static_cast<std::size_t>(length), Poco::Message::PRIO_DEBUG);
    }
    const int rc = device->writeReport(data, static_cast<std::size_t>(length));
    // Results of 0 and above count as success, because a short write comes back as
    // WRITE_INCOMPLETE and not as a smaller count.
    if (rc >= 0)
        return;
    const int error = device->getLastError();
    switch (rc)
    {
    case HidDevice::WRITE_TIMEOUT:
        throw Poco::IOException("USB driver: Send Error (WaitForSingleObject Timeout)");
    // HidrawDevice stores EIO for a short write, so on Linux the text ends in "error 5".
    case HidDevice::WRITE_INCOMPLETE:
        throw Poco::IOException(Poco::format("USB driver: Send Error (GetOverlappedResult error %d)", error));
    default:
        // Only this branch checks for an unplugged device: HidrawDevice reports a vanished node as
        // -1, which is WRITE_FAILED, with ENODEV as the error.
        if (HidDevice::isNotConnectedError(error))
            throwNotConnected();
        throw Poco::IOException(Poco::format("USB driver: Send Error (WriteFile error %d)", error));
    }
}

} // namespace usb
} // namespace io
} // namespace lumora
