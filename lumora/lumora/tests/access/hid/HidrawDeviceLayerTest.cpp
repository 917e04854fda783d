/*
 * Tests device enumeration and report transfer without USB hardware. Enumeration runs on a
 * FakeSysfs tree in a temporary directory, whose root and dev paths are given to HidrawDeviceLayer
 * in place of the system's own. Transfer runs on a HidrawDevice that wraps one end of a socket
 * pair, while the test plays the device on the other end.
 */
#include "access/hid/HidrawDevice.h"
#include "access/hid/HidrawDeviceLayer.h"

#include <gtest/gtest.h>

#include <Poco/TemporaryFile.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lumora::io::usb::HidDevice;
using lumora::io::usb::HidDeviceInfo;
using lumora::io::usb::HidrawDevice;
using lumora::io::usb::HidrawDeviceLayer;
using Bytes = std::vector<uint8_t>;

namespace {

/// A sysfs tree as the kernel lays it out for a USB HID device:
/// class/hidraw/hidrawN/device -> devices/.../<usb dev>/<interface>/<hid dev>.
class FakeSysfs
{
public:
    // tempName only picks a name, so the directories are made here. No node is ever created in
    // dev: enumeration has to work from the sysfs side alone.
    FakeSysfs() : _root(Poco::TemporaryFile::tempName())
    {
        fs::create_directories(_root / "class" / "hidraw");
        fs::create_directories(_root / "dev");
    }
    ~FakeSysfs()
    {
        std::error_code ignored;
        fs::remove_all(_root, ignored);
    }

    struct Device
    {
        // Goes into the names of the USB device, the HID device and the hidraw node, so it must
        // differ between the devices of one tree.
        int number;
        std::string hidId; // "0003:00000E77:00000104"
        std::string manufacturer;
        std::string product;
        std::string serial;    // empty: no attribute
        std::string uniq;      // HID_UNIQ
        std::string interface; // bInterfaceNumber text; empty: none
        Bytes descriptor;
    };

    void add(const Device& d)
    {
        // Number 0 gives USB device 1-1, interface 1-1:1.0 and node hidraw0.
        const std::string usbName = "1-" + std::to_string(d.number + 1);
        const fs::path usbDevice = _root / "devices" / "pci0000:00" / "usb1" / usbName;
        const fs::path usbInterface = usbDevice / (usbName + ":1.0");
        const fs::path hidDevice = usbInterface / ("0003:0E77:0104.000" + std::to_string(d.number));
        fs::create_directories(hidDevice);
        write(usbDevice / "manufacturer", d.manufacturer);
        write(usbDevice / "product", d.product);
        if (!d.serial.empty())
            write(usbDevice / "serial", d.serial);
        write(usbDevice / "bcdDevice", "0123");
        if (!d.interface.empty())
            write(usbInterface / "bInterfaceNumber", d.interface);
        write(hidDevice / "uevent", "DRIVER=hid-generic\nHID_ID=" + d.hidId + "\nHID_NAME=" + d.product +
                                        "\nHID_UNIQ=" + d.uniq + "\n");
        // Does not go through write(), which would add a newline to the binary descriptor.
        std::ofstream(hidDevice / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(d.descriptor.data()), static_cast<std::streamsize>(d.descriptor.size()));
        const fs::path node = _root / "class" / "hidraw" / ("hidraw" + std::to_string(d.number));
        fs::create_directories(node);
        // Following this link leads to the HID directory, with the interface one level up and the
        // USB device two levels up.
        fs::create_directory_symlink(hidDevice, node / "device");
    }

    std::string root() const { return _root.string(); }
    std::string dev() const { return (_root / "dev").string(); }

private:
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }

    fs::path _root;
};

const Bytes KNX_DESCRIPTOR{0x06, 0xA0, 0xFF, 0x09, 0x01, 0xA1, 0x01}; // Usage Page 0xFFA0, Usage 1

FakeSysfs::Device knxInterface(int number)
{
    return {number, "0003:00000E77:00000104", "Maker", "KNX-USB Interface", "00FA12345678", "", "00", KNX_DESCRIPTOR};
}

} // namespace

TEST(HidrawDeviceLayerTest, enumeratesIdsStringsAndInterfaceFromSysfs)
{
    FakeSysfs sysfs;
    sysfs.add(knxInterface(0));
    HidrawDeviceLayer layer(sysfs.root(), sysfs.dev());

    const std::vector<HidDeviceInfo> devices = layer.enumerateHidDevices(0, 0);
    ASSERT_EQ(1u, devices.size());
    const HidDeviceInfo& info = devices[0];
    EXPECT_EQ(sysfs.dev() + "/hidraw0", info.path);
    EXPECT_EQ(0x0E77, info.vendorId);
    EXPECT_EQ(0x0104, info.productId);
    EXPECT_EQ("Maker", info.manufacturer);
    EXPECT_EQ("KNX-USB Interface", info.product);
    EXPECT_EQ("00FA12345678", info.serialNumber);
    // The bcdDevice text 0123 is read as hexadecimal digits, not as decimal 123.
    EXPECT_EQ(0x0123, info.releaseNumber);
    EXPECT_EQ(0, info.interfaceNumber);
    EXPECT_EQ(0xFFA0, info.usagePage);
    EXPECT_EQ(0x0001, info.usage);
}

// Devices go in as 10, 2, 1 and must come out as 1, 2, 10; sorting by text would put hidraw10
// before hidraw2. The ids 0, 0 select all devices, while a real pair needs both vendor and product
// to match.
TEST(HidrawDeviceLayerTest, listsInHidrawNumberOrderAndFiltersByIds)
{
    FakeSysfs sysfs;
    // Has no serial, interface number or descriptor, which leads to the HID_UNIQ fallback,
    // interface -1 and usage page 0 below.
    FakeSysfs::Device keyboard{2, "0003:0000046D:0000C31C", "Logi", "Keyboard", "", "kbd-uniq-1", "", {}};
    sysfs.add(knxInterface(10));
    sysfs.add(keyboard);
    sysfs.add(knxInterface(1));
    HidrawDeviceLayer layer(sysfs.root(), sysfs.dev());

    std::vector<std::string> paths;
    for (const HidDeviceInfo& info : layer.enumerateHidDevices(0, 0))
        paths.push_back(info.path.substr(sysfs.dev().size() + 1));
    EXPECT_EQ((std::vector<std::string>{"hidraw1", "hidraw2", "hidraw10"}), paths);

    EXPECT_EQ(2u, layer.enumerateHidDevices(0x0E77, 0x0104).size());
    const std::vector<HidDeviceInfo> keyboards = layer.enumerateHidDevices(0x046D, 0xC31C);
    ASSERT_EQ(1u, keyboards.size());
    EXPECT_EQ("kbd-uniq-1", keyboards[0].serialNumber) << "HID_UNIQ stands in for a missing serial attribute";
    EXPECT_EQ(-1, keyboards[0].interfaceNumber);
    EXPECT_EQ(0, keyboards[0].usagePage);
    EXPECT_TRUE(layer.enumerateHidDevices(0x0E77, 0x0105).empty());
}

TEST(HidrawDeviceLayerTest, skipsNodesWithoutReadableIdsAndMissingTrees)
{
    FakeSysfs sysfs;
    sysfs.add({0, "garbage", "", "", "", "", "", {}});
    sysfs.add(knxInterface(1));
    // Ids are hexadecimal digits: a sign or a blank makes them unreadable.
    int number = 2;
    // strtoul accepts a sign or a leading blank, so these ids catch a parser that relies on it
    // alone.
    for (const char* id : {"0003:+0000E77:00000104", "0003:00000E77: 00000104", "0003:00000E77:-0000104"})
    {
        // A fresh number each time keeps the nodes apart; adding the same number twice would throw
        // when the link is created.
        FakeSysfs::Device device = knxInterface(number++);
        device.hidId = id;
        sysfs.add(device);
    }
    EXPECT_EQ(1u, HidrawDeviceLayer(sysfs.root(), sysfs.dev()).enumerateHidDevices(0, 0).size());
    EXPECT_TRUE(HidrawDeviceLayer(sysfs.root() + "/nowhere", sysfs.dev()).enumerateHidDevices(0, 0).empty());
}

TEST(HidrawDeviceLayerTest, openOfAMissingNodeGivesNoDevice)
{
    FakeSysfs sysfs;
    EXPECT_EQ(nullptr, HidrawDeviceLayer(sysfs.root(), sysfs.dev()).openHidDevice(sysfs.dev() + "/hidraw7"));
}

// The first byte of an item tells how many data bytes follow, lowest byte first: 06 A0 FF is Usage
// Page 0xFFA0 and 09 01 is Usage 1. The data byte of the 0x15 item must be skipped, not read as an
// item of its own.
TEST(HidrawDeviceLayerTest, topLevelUsageSkipsOtherItemsAndStopsAtTruncation)
{
    uint16_t page = 0, usage = 0;
    // Logical Minimum (1 byte) before, a 2-byte Usage Page, a 1-byte Usage.
    HidrawDeviceLayer::readTopLevelUsage({0x15, 0x00, 0x06, 0xA0, 0xFF, 0x09, 0x01}, page, usage);
    EXPECT_EQ(0xFFA0, page);
    EXPECT_EQ(1, usage);
    // 0x06 announces two data bytes and one is there. Both outputs must go back to 0 and not keep
    // 0xFFA0 and 1 from the call above.
    HidrawDeviceLayer::readTopLevelUsage({0x06, 0xA0}, page, usage);
    EXPECT_EQ(0, page);
    EXPECT_EQ(0, usage);
}

namespace {

/// A SOCK_SEQPACKET pair keeps report boundaries as a hidraw node does;
/// the test holds the device end.
class HidrawDeviceTest : public ::testing::Test
{
protected:
    // The device under test gets fds[0], the test keeps fds[1]. If socketpair fails, the test body
    // is skipped but TearDown still runs, which is why peer starts at -1.
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN); // a write to a closed peer must fail, not end the test
        int fds[2];
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds));
        device.reset(new HidrawDevice(fds[0]));
        peer = fds[1];
    }
    void TearDown() override
    {
        if (peer >= 0)
            ::close(peer);
    }
    void closePeer()
    {
        ::close(peer);
        // Keeps TearDown from closing the same number again, which might belong to another file by
        // then.
        peer = -1;
    }

    std::unique_ptr<HidrawDevice> device;
    int peer = -1;
};

} // namespace

TEST_F(HidrawDeviceTest, readTimesOutWithZeroThenReturnsTheReport)
{
    uint8_t buffer[64] = {};
    EXPECT_EQ(0, device->readReport(buffer, sizeof(buffer), 20));

    Bytes report(64, 0x00);
    report[0] = 0x01;
    report[63] = 0xAA;
    ASSERT_EQ(64, ::write(peer, report.data(), report.size()));
    EXPECT_EQ(64, device->readReport(buffer, sizeof(buffer), 1000));
    EXPECT_EQ(Bytes(buffer, buffer + 64), report);
}

// Four bytes arrive, the zero id is dropped and 3 is returned although buffer holds 2. The result
// is the length of the report, not the number of bytes copied, and can exceed the buffer size.
TEST_F(HidrawDeviceTest, leadingReportIdZeroIsDroppedAndCopyIsBounded)
{
    const Bytes report{0x00, 0x11, 0x22, 0x33};
    ASSERT_EQ(4, ::write(peer, report.data(), report.size()));
    uint8_t buffer[2] = {};
    EXPECT_EQ(3, device->readReport(buffer, sizeof(buffer), 1000));
    EXPECT_EQ(0x11, buffer[0]);
    EXPECT_EQ(0x22, buffer[1]);
}

TEST_F(HidrawDeviceTest, writeSendsOneReport)
{
    const Bytes report(64, 0x01);
    EXPECT_EQ(64, device->writeReport(report.data(), report.size()));
    // Larger than the report, so extra bytes would show: one read on this socket type returns one
    // whole message.
    uint8_t buffer[128] = {};
    EXPECT_EQ(64, ::read(peer, buffer, sizeof(buffer)));
}

// A lost device must show on both paths: as -1 from the read, where 0 would mean a timeout, and as
// WRITE_FAILED from the write.
TEST_F(HidrawDeviceTest, vanishedPeerIsReportedAsNotConnected)
{
    closePeer();
    uint8_t buffer[64];
    EXPECT_EQ(-1, device->readReport(buffer, sizeof(buffer), 1000));
    EXPECT_TRUE(HidDevice::isNotConnectedError(device->getLastError())) << device->getLastError();

    const Bytes report(64, 0x01);
    EXPECT_EQ(HidDevice::WRITE_FAILED, device->writeReport(report.data(), report.size()));
    EXPECT_TRUE(HidDevice::isNotConnectedError(device->getLastError())) << device->getLastError();
}

// A socket knows no HID ioctls, so the kernel answers ENOTTY. That code must not count as a lost
// connection, or a node of the wrong kind would look unplugged.
TEST_F(HidrawDeviceTest, featureAndDescriptorIoctlsFailWithTheirErrorOnANonHidNode)
{
    uint8_t feature[8] = {0x01};
    EXPECT_EQ(-1, device->setFeatureReport(feature, sizeof(feature)));
    EXPECT_EQ(ENOTTY, device->getLastError());
    EXPECT_EQ(-1, device->getFeatureReport(feature, sizeof(feature)));
    EXPECT_TRUE(device->getReportDescriptor().empty());
    EXPECT_EQ(ENOTTY, device->getLastError());
    EXPECT_FALSE(HidDevice::isNotConnectedError(ENOTTY));
}
