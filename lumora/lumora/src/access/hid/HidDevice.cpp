#include "access/hid/HidDevice.h"

#include <cerrno>

namespace lumora {
namespace io {
namespace usb {

HidDevice::~HidDevice() = default;

bool HidDevice::isNotConnectedError(int error)
{
    // hidraw answers reads of an unplugged device with EIO and writes with
    // ENODEV; the rest are what a vanished peer of a socket or tty gives.
    switch (error)
    {
    case ENODEV:
    case ENXIO:
    case EIO:
    case EPIPE:
    case ESHUTDOWN:
    case ECONNRESET:
        return true;
    default:
        return false;
    }
}

} // namespace usb
} // namespace io
} // namespace lumora
