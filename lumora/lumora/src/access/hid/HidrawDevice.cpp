/*
 * Turns one hidraw file descriptor into timed report reads and bounded writes, plus feature report
 * and descriptor queries. Reads and writes first poll the descriptor and touch it only once it is
 * ready, so the waiting happens in poll. Failed system calls go through fail, which stores the
 * error number for getLastError and returns -1.
 */
#include "access/hid/HidrawDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace lumora {
namespace io {
namespace usb {

HidrawDevice::HidrawDevice(int fd) : _fd(fd)
{
}

HidrawDevice::~HidrawDevice()
{
    ::close(_fd);
}

int HidrawDevice::fail(int error)
{
    setLastError(error);
    return -1;
}

int HidrawDevice::readReport(uint8_t* buffer, std::size_t length, int timeoutMs)
{
    pollfd pfd{_fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs < 0 ? -1 : timeoutMs);
    // A signal that interrupts the wait counts as no report, so the caller simply reads again.
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return 0;
    if (ready < 0)
        return fail(errno);
    // When POLLIN comes together with POLLHUP, the read below still goes ahead and fetches what is
    // waiting.
    if ((pfd.revents & POLLIN) == 0) // POLLHUP, POLLERR, POLLNVAL: the node is gone
        return fail(ENODEV);

    uint8_t report[MAX_REPORT_SIZE];
    const ssize_t count = ::read(_fd, report, sizeof(report));
    // On a non-blocking descriptor EAGAIN means there is no report to fetch after all, which gives
    // 0 like a time-out.
    if (count < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : fail(errno);
    if (count == 0) // end of file: the other end went away
        return fail(ENODEV);

    // A device without numbered reports may deliver a leading report id 0.
    const uint8_t* data = report;
    std::size_t received = static_cast<std::size_t>(count);
    // For example, 65 bytes that start with 0 become the 64 bytes after it; a nonzero first byte
    // stays in the data.
    if (data[0] == 0)
    {
        ++data;
        --received;
    }
    std::memcpy(buffer, data, std::min(length, received));
    return static_cast<int>(received);
}

int HidrawDevice::writeReport(const uint8_t* data, std::size_t length)
{
    pollfd pfd{_fd, POLLOUT, 0};
    int ready;
    do
        ready = ::poll(&pfd, 1, WRITE_TIMEOUT_MS);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return WRITE_TIMEOUT;
    if (ready < 0)
        return fail(errno);
    if ((pfd.revents & POLLOUT) == 0)
        return fail(ENODEV);

    const ssize_t written = ::write(_fd, data, length);
    if (written < 0)
        return fail(errno);
    if (static_cast<std::size_t>(written) != length)
    {
        // A short write sets no errno, so EIO is stored for getLastError; 32 of 64 bytes taken
        // would end here.
        setLastError(EIO);
        return WRITE_INCOMPLETE;
    }
    return static_cast<int>(written);
}

int HidrawDevice::setFeatureReport(const uint8_t* data, std::size_t length)
{
    // The length is encoded in the ioctl request number, which is how the kernel learns the size
    // of the buffer.
    const int rc = ::ioctl(_fd, HIDIOCSFEATURE(length), data);
    return rc < 0 ? fail(errno) : rc;
}

int HidrawDevice::getFeatureReport(uint8_t* buffer, std::size_t length)
{
    const int rc = ::ioctl(_fd, HIDIOCGFEATURE(length), buffer);
    return rc < 0 ? fail(errno) : rc;
}

std::vector<uint8_t> HidrawDevice::getReportDescriptor()
{
    int size = 0;
    if (::ioctl(_fd, HIDIOCGRDESCSIZE, &size) < 0)
    {
        fail(errno);
        return {};
    }
    hidraw_report_descriptor descriptor{};
    // The kernel copies as many bytes as size asks for, so it must be set before the call; the cap
    // keeps it within the value array.
    descriptor.size = static_cast<__u32>(std::min<int>(size, HID_MAX_DESCRIPTOR_SIZE));
    if (::ioctl(_fd, HIDIOCGRDESC, &descriptor) < 0)
    {
        fail(errno);
        return {};
    }
    return std::vector<uint8_t>(descriptor.value, descriptor.value + descriptor.size);
}

} // namespace usb
} // namespace io
} // namespace lumora
