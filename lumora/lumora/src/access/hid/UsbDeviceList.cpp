/*
 * Keeps the id pairs that are accepted and the list of devices that passed them at the last
 * refresh. refresh asks the HID layer for all devices, drops those the filter lacks and copies the
 * rest into records. Each class guards its data with its own mutex and hands out copies, so
 * callers hold no reference into a list that may be refilled.
 */
#include "access/hid/UsbDeviceList.h"

#include "access/hid/HidDeviceLayer.h"

#include <algorithm>

namespace lumora {
namespace io {
namespace usb {

namespace {

// The two bytes C3 A9 of one accented letter count as 1, because only the first is not a
// continuation byte.
std::size_t countCharacters(const std::string& utf8)
{
    // Continuation bytes (10xxxxxx) do not start a character.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

void UsbDeviceFilter::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _pairs.clear();
}

void UsbDeviceFilter::append(unsigned vendorId, unsigned productId)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _pairs.emplace_back(vendorId, productId);
}

bool UsbDeviceFilter::contains(unsigned vendorId, unsigned productId) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_pairs.begin(), _pairs.end(), Pair(vendorId, productId)) != _pairs.end();
}

std::vector<UsbDeviceFilter::Pair> UsbDeviceFilter::pairs() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _pairs;
}

void UsbDeviceList::refresh(HidDeviceLayer& layer, const UsbDeviceFilter& filter)
{
    // Lock order: list, then filter; the filter never takes the list's lock.
    std::lock_guard<std::mutex> lock(_mutex);
    // The lock is held through the whole enumeration, so size, lookup and records wait until the
    // new list is complete.
    _records.clear();
    // Ids 0 and 0 ask for all devices; the choice is made by the filter alone, so an empty filter
    // gives an empty list.
    for (const HidDeviceInfo& info : layer.enumerateHidDevices(0, 0))
    {
        if (!filter.contains(info.vendorId, info.productId))
            continue;
        UsbDeviceRecord record;
        record.path = info.path;
        record.vendorId = info.vendorId;
        record.productId = info.productId;
        record.manufacturerString = info.manufacturer;
        record.productString = info.product;
        // Characters are counted rather than bytes: two accented letters take 4 bytes but count as
        // 2, and the serial number stays empty.
        if (countCharacters(info.serialNumber) >= MIN_SERIAL_NUMBER_LENGTH)
            record.serialNumberString = info.serialNumber;
        _records.push_back(record);
    }
}

std::size_t UsbDeviceList::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _records.size();
}

bool UsbDeviceList::lookup(std::size_t index, UsbDeviceRecord& record) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The range check and the copy share one lock, so a refresh cannot shrink the list between
    // them.
    if (index >= _records.size())
        return false;
    record = _records[index];
    return true;
}

std::vector<UsbDeviceRecord> UsbDeviceList::records() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _records;
}

} // namespace usb
} // namespace io
} // namespace lumora
