#ifndef Lumora_Access_Hid_HidrawDevice_INCLUDED
#define Lumora_Access_Hid_HidrawDevice_INCLUDED

#include "access/hid/HidDevice.h"

namespace lumora {
namespace io {
namespace usb {

/// An open /dev/hidrawN node (or, in tests, any file descriptor that keeps
/// message boundaries, such as one end of a SOCK_SEQPACKET socket pair).
///
/// Reads wait with poll; a read that times out leaves nothing pending, the
/// next call simply polls again. Writes wait at most WRITE_TIMEOUT_MS for
/// the node to accept the report and then write it in one call, so no write
/// is ever left in flight. Feature reports and the report descriptor go
/// through the HIDIOCSFEATURE, HIDIOCGFEATURE and HIDIOCGRDESC ioctls. A
/// hang-up or end of file on the node counts as an unplugged device (ENODEV).
/// One reader and one writer may use the device at the same time.
class HidrawDevice : public HidDevice
{
public:
    /// Takes over fd (closed by the destructor).
    explicit HidrawDevice(int fd);
    ~HidrawDevice() override;

    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    int readReport(uint8_t* buffer, std::size_t length, int timeoutMs) override;
    int writeReport(const uint8_t* data, std::size_t length) override;
    int setFeatureReport(const uint8_t* data, std::size_t length) override;
    int getFeatureReport(uint8_t* buffer, std::size_t length) override;
    std::vector<uint8_t> getReportDescriptor() override;

    /// Largest report a read takes in; longer ones are cut by the kernel.
    static constexpr std::size_t MAX_REPORT_SIZE = 1024;

private:
    int fail(int error);

    const int _fd;
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
