/*
 * Finds HID devices by reading sysfs and opens their device nodes. Enumeration collects the hidraw
 * names, sorts them by number, lets readNode fill one record per name and keeps those whose ids
 * match. readNode resolves the device link, takes the ids from the uevent file and the texts and
 * numbers from the directories above, and passes the raw report descriptor to readTopLevelUsage. A
 * node without a resolvable link or readable ids is left out, while other missing attributes just
 * keep their defaults.
 */
#include "access/hid/HidrawDeviceLayer.h"

#include "access/hid/HidrawDevice.h"
#include "utility/NumberText.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lumora {
namespace io {
namespace usb {

namespace {

/// The first line of a sysfs attribute, without its line end; empty when absent.
std::string readAttribute(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (in)
        std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

/// The value of KEY=value in a uevent file; empty when absent.
std::string readUeventValue(const fs::path& file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        // The "=" is part of the comparison, so looking for HID_ID does not stop at a longer key
        // that begins the same way.
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

/// "0003:000016D0:00000490": bus, vendor and product in hex.
bool parseHidId(const std::string& text, uint16_t& vendorId, uint16_t& productId)
{
    std::istringstream in(text);
    std::string bus, vendor, product;
    unsigned int v = 0, p = 0, b = 0;
    // The first two reads stop at a colon and the third takes the rest, so text with fewer than
    // two colons is refused.
    if (!std::getline(in, bus, ':') || !std::getline(in, vendor, ':') || !std::getline(in, product))
        return false;
    using lumora::utility::tryParseHexNumber;
    // The range check comes before the casts, which would otherwise cut a large id down to a wrong
    // one. The outputs are written only after all checks pass: the sample above gives 0x16D0 and
    // 0x0490.
    if (!tryParseHexNumber(bus, b) || !tryParseHexNumber(vendor, v) || !tryParseHexNumber(product, p) || v > 0xFFFF
        || p > 0xFFFF)
        return false;
    vendorId = static_cast<uint16_t>(v);
    productId = static_cast<uint16_t>(p);
    return true;
}

/// The number of a "hidrawN" name, for listing in device order.
long hidrawNumber(const std::string& name)
{
    // Skips the six letters of "hidraw"; the caller must pass a name longer than that, which
    // enumerateHidDevices checks before it sorts.
    return std::strtol(name.c_str() + 6, nullptr, 10);
}

} // namespace

HidrawDeviceLayer::HidrawDeviceLayer(std::string sysfsRoot, std::string devRoot)
    : _sysfsRoot(std::move(sysfsRoot)), _devRoot(std::move(devRoot))
{
}

HidrawDeviceLayer::~HidrawDeviceLayer() = default;

std::vector<HidDeviceInfo> HidrawDeviceLayer::enumerateHidDevices(uint16_t vendorId, uint16_t productId)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms keep a missing hidraw directory from throwing; the loop then ends and
    // the result is an empty list.
    for (fs::directory_iterator it(fs::path(_sysfsRoot) / "class" / "hidraw", error), end; !error && it != end;
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.compare(0, 6, "hidraw") == 0 && name.size() > 6)
            names.push_back(name);
    }
    // Sorting by number puts hidraw2 before hidraw10, which a plain text sort would reverse. The
    // order matters because the device list, and so the index used for opening, follows it.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return hidrawNumber(a) < hidrawNumber(b); });

    std::vector<HidDeviceInfo> devices;
    for (const std::string& name : names)
    {
        HidDeviceInfo info;
        // A device can vanish between the directory walk and this read; readNode then returns
        // false and the others are still listed.
        if (readNode(name, info) && matches(info, vendorId, productId))
            devices.push_back(info);
    }
    return devices;
}

bool HidrawDeviceLayer::readNode(const std::string& name, HidDeviceInfo& info) const
{
    // The link must be resolved first: parent_path works on the text of the path, so on the
    // unresolved path it would only climb within class/hidraw.
    std::error_code error;
    // <sysfs>/class/hidraw/hidrawN/device links to the HID device, whose
    // parent is the USB interface and grandparent the USB device.
    const fs::path hidDevice = fs::canonical(fs::path(_sysfsRoot) / "class" / "hidraw" / name / "device", error);
    if (error)
        return false;
    if (!parseHidId(readUeventValue(hidDevice / "uevent", "HID_ID"), info.vendorId, info.productId))
        return false;

    const fs::path usbInterface = hidDevice.parent_path();
    const fs::path usbDevice = usbInterface.parent_path();
    info.path = (fs::path(_devRoot) / name).string();
    info.manufacturer = readAttribute(usbDevice / "manufacturer");
    info.product = readAttribute(usbDevice / "product");
    info.serialNumber = readAttribute(usbDevice / "serial");
    if (info.serialNumber.empty())
        info.serialNumber = readUeventValue(hidDevice / "uevent", "HID_UNIQ");
    unsigned int value = 0;
    // When the attribute does not parse, the field keeps its default: 0 for the release number, -1
    // for the interface number below.
    if (lumora::utility::tryParseHexNumber(readAttribute(usbDevice / "bcdDevice"), value))
        info.releaseNumber = static_cast<uint16_t>(value);
    if (lumora::utility::tryParseHexNumber(readAttribute(usbInterface / "bInterfaceNumber"), value))
        info.interfaceNumber = static_cast<int>(value);

    // A file that cannot be opened gives an empty vector, for which readTopLevelUsage reports 0
    // and 0.
    std::ifstream descriptorFile(hidDevice / "report_descriptor", std::ios::binary);
    const std::vector<uint8_t> descriptor((std::istreambuf_iterator<char>(descriptorFile)),
                                          std::istreambuf_iterator<char>());
    readTopLevelUsage(descriptor, info.usagePage, info.usage);
    return true;
}

std::unique_ptr<HidDevice> HidrawDeviceLayer::openHidDevice(const std::string& path)
{
    // O_NONBLOCK lets a read without data return at once, leaving the waiting to poll in
    // HidrawDevice; O_CLOEXEC keeps the descriptor from leaking into programs the process starts.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        poco_debug_f2(Poco::Logger::get("lumora.io.usb.HidrawDeviceLayer"), "Cannot open %s: errno %d", path, errno);
        return nullptr;
    }
    return std::unique_ptr<HidDevice>(new HidrawDevice(fd));
}

void HidrawDeviceLayer::readTopLevelUsage(const std::vector<uint8_t>& descriptor, uint16_t& usagePage,
                                          uint16_t& usage)
{
    usagePage = 0;
    usage = 0;
    bool havePage = false, haveUsage = false;
    std::size_t i = 0;
    // Walks item by item, since data bytes can look like prefixes, and stops as soon as both
    // values are found.
    while (i < descriptor.size() && !(havePage && haveUsage))
    {
        const uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) // long item: size in the next byte
        {
            if (i + 1 >= descriptor.size())
                break;
            // Skips the prefix, the size byte, the tag byte and the data: a size byte of 2 moves
            // on by 5.
            i += 3 + descriptor[i + 1];
            continue;
        }
        // The size code is not the byte count throughout: code 3 stands for 4 bytes.
        static const std::size_t sizes[] = {0, 1, 2, 4};
        const std::size_t size = sizes[prefix & 0x03]; // 2 bits size code
        // An item whose data would run past the end stops the scan, and values found before it are
        // kept.
        if (i + 1 + size > descriptor.size())
            break;
        // The bytes 06 A0 FF show the steps: size code 2, data 0xFFA0, and tag 0x04 once the size
        // bits are masked off, so the usage page is 0xFFA0 and the scan moves on by 3.
        uint32_t data = 0;
        for (std::size_t k = 0; k < size; ++k)
            data |= static_cast<uint32_t>(descriptor[i + 1 + k]) << (8 * k); // little-endian items
        const uint8_t tag = prefix & 0xFC; // 4 bits tag, 2 bits type
        if (tag == 0x04 && !havePage) // global Usage Page
        {
            usagePage = static_cast<uint16_t>(data);
            havePage = true;
        }
        else if (tag == 0x08 && !haveUsage) // local Usage
        {
            usage = static_cast<uint16_t>(data);
            haveUsage = true;
        }
        i += 1 + size;
    }
}

} // namespace usb
} // namespace io
} // namespace lumora
