#ifndef Lumora_Access_Hid_UsbDeviceList_INCLUDED
#define Lumora_Access_Hid_UsbDeviceList_INCLUDED

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace io {
namespace usb {

class HidDeviceLayer;

/// One entry of the device list.
struct UsbDeviceRecord
{
    std::string path;
    unsigned vendorId = 0;
    unsigned productId = 0;
    /// UTF-8 texts; the serial number is empty when the device's has 3
    /// characters or fewer.
    std::string manufacturerString;
    std::string productString;
    std::string serialNumberString;
};

/// The (vendor id, product id) pairs of the HID devices that count as KNX
/// USB interfaces. Process-wide (UsbDriverImpl::deviceFilter); every
/// operation takes the filter's own lock, so the scan and port openings may
/// use it from different threads.
class UsbDeviceFilter
{
public:
    using Pair = std::pair<unsigned, unsigned>;

    void clear();
    void append(unsigned vendorId, unsigned productId);
    /// True when the pair is listed (both ids compared exactly, in order).
    bool contains(unsigned vendorId, unsigned productId) const;
    std::vector<Pair> pairs() const;

private:
    mutable std::mutex _mutex;
    std::vector<Pair> _pairs;
};

/// The HID devices found by the last refresh that pass the device filter.
/// Process-wide (UsbDriverImpl::getDeviceList). One mutex covers refresh and
/// lookup, so a scan that refreshes the list while another thread opens a
/// port by index never lets that thread see a half-built list. An index is
/// meaningful only for the list as it was when the index was taken.
class UsbDeviceList
{
public:
    /// Empties the list and fills it with the devices of layer that filter
    /// accepts, in the layer's order. Exceptions of the layer leave the list
    /// empty and reach the caller.
    void refresh(HidDeviceLayer& layer, const UsbDeviceFilter& filter);
    std::size_t size() const;
    /// Copies entry index into record; false when index is past the list.
    bool lookup(std::size_t index, UsbDeviceRecord& record) const;
    /// A copy of all entries.
    std::vector<UsbDeviceRecord> records() const;

    /// A serial number shorter than this many characters is dropped.
    static constexpr std::size_t MIN_SERIAL_NUMBER_LENGTH = 4;

private:
    mutable std::mutex _mutex;
    std::vector<UsbDeviceRecord> _records;
};

} // namespace usb
} // namespace io
} // namespace lumora

#endif
