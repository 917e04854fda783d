/*
 * Exercises UsbDriverImpl against simulated HID devices. The device filter and device list are
 * reached through static calls and shared between drivers, so the order matters: add devices to
 * the layer, put their ids in the filter, enumerate to build the list, then open a driver by its
 * index in that list. The endpoint returned by addDevice is the device side, where a test queues
 * reports, makes writes fail or unplugs the device.
 */
#include "access/hid/UsbDriverImpl.h"
#include "support/SimulatedHidLayer.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <atomic>
#include <cerrno>
#include <thread>

using lumora::io::usb::HidDevice;
using lumora::io::usb::UsbDeviceRecord;
using lumora::io::usb::UsbDriverImpl;
using lumora::test::hidDeviceInfo;
using lumora::test::ScopedHidLayer;
using lumora::test::SimulatedHidEndpoint;
using lumora::test::SimulatedHidLayer;
using Bytes = std::vector<uint8_t>;

namespace {

const unsigned VENDOR = 0x0E77;
const unsigned PRODUCT = 0x0104;

class UsbDriverImplTest : public ::testing::Test
{
protected:
    UsbDriverImplTest() : layer(std::make_shared<SimulatedHidLayer>()), scope(layer) {}

    // The default serial is longer than three characters, so the list does not drop it.
    SimulatedHidEndpoint::Ptr addDevice(const std::string& path, unsigned vendor = VENDOR, unsigned product = PRODUCT,
                                        const std::string& serial = "00C5000012AB")
    {
        auto endpoint = std::make_shared<SimulatedHidEndpoint>();
        layer->addDevice(hidDeviceInfo(path, static_cast<uint16_t>(vendor), static_cast<uint16_t>(product), serial),
                         endpoint);
        return endpoint;
    }
    static void accept(unsigned vendor, unsigned product) { UsbDriverImpl::deviceFilter().append(vendor, product); }
    // Turns the exception into its text for a direct comparison. An open that succeeds gives "no
    // exception", which then fails that comparison; exceptions other than Poco::IOException pass
    // through.
    static std::string openError(UsbDriverImpl& driver, unsigned index)
    {
        try
        {
            driver.open(index);
        }
        catch (Poco::IOException& e)
        {
            return e.message();
        }
        return "no exception";
    }

    // Declared before scope because members are built in this order and destroyed in reverse:
    // scope is constructed from layer and goes first.
    SimulatedHidLayer::Ptr layer;
    ScopedHidLayer scope;
};

} // namespace

// An index counts accepted devices, not nodes: hidraw1 becomes record 0 because the keyboard is
// left out.
TEST_F(UsbDriverImplTest, listHoldsOnlyDevicesOfTheFilter)
{
    addDevice("/dev/hidraw0", 0x046D, 0xC31C); // a keyboard
    addDevice("/dev/hidraw1");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();

    const std::vector<UsbDeviceRecord> records = UsbDriverImpl::getDeviceList().records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/dev/hidraw1", records[0].path);
    EXPECT_EQ(VENDOR, records[0].vendorId);
    EXPECT_EQ("Simulated Maker", records[0].manufacturerString);
}

// Relies on the shared filter being empty when the test starts, whatever ids other tests have
// appended.
TEST_F(UsbDriverImplTest, emptyFilterFindsNothing)
{
    addDevice("/dev/hidraw0");
    UsbDriverImpl::enumerate();
    EXPECT_EQ(0u, UsbDriverImpl::getDeviceList().size());
}

// Just the serial text is blanked; the device stays in the list. The limit counts characters, so
// the six UTF-8 bytes of the third serial are dropped like ABC.
TEST_F(UsbDriverImplTest, serialNumbersOfThreeCharactersOrFewerAreDropped)
{
    addDevice("/dev/hidraw0", VENDOR, PRODUCT, "ABC");
    addDevice("/dev/hidraw1", VENDOR, PRODUCT, "ABCD");
    addDevice("/dev/hidraw2", VENDOR, PRODUCT, "\xC3\xA4\xC3\xB6\xC3\xBC"); // three characters, six bytes
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    const std::vector<UsbDeviceRecord> records = UsbDriverImpl::getDeviceList().records();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("", records[0].serialNumberString);
    EXPECT_EQ("ABCD", records[1].serialNumberString);
    EXPECT_EQ("", records[2].serialNumberString);
}

TEST_F(UsbDriverImplTest, openPastTheListNamesTheIndex)
{
    addDevice("/dev/hidraw0");
    addDevice("/dev/hidraw1");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    UsbDriverImpl driver;
    EXPECT_EQ("Failed to open usb port (index: 5).\nUSB Interface not exist or already opened", openError(driver, 5));
    EXPECT_FALSE(driver.isOpen());
}

TEST_F(UsbDriverImplTest, openTakesTheRecordAndASecondOpenChangesNothing)
{
    auto first = addDevice("/dev/hidraw0", VENDOR, PRODUCT, "SERIAL-0");
    auto second = addDevice("/dev/hidraw1", VENDOR, PRODUCT, "SERIAL-1");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    UsbDriverImpl driver;
    driver.open(1);
    EXPECT_TRUE(second->isOpen());
    EXPECT_EQ("SERIAL-1", driver.getSerialNumberString());
    EXPECT_EQ(PRODUCT, driver.getProductId());

    // Opening a driver that is already open is silently ignored: no exception, the index stays 1
    // and the first device is not touched.
    driver.open(0);
    EXPECT_EQ(1, driver.getIndex());
    EXPECT_FALSE(first->isOpen());

    UsbDriverImpl other;
    EXPECT_EQ("Failed to open usb port (index: 1).\nUSB Interface not exist or already opened", openError(other, 1))
        << "a device that is already open cannot be opened twice";
    driver.close();
    EXPECT_FALSE(second->isOpen());
}

// While closed, read gives 0 just as on a timeout, whereas write throws. A read loop therefore
// cannot tell a closed driver from a quiet device by the result alone.
TEST_F(UsbDriverImplTest, closedDriverReadsNothingAndRefusesWrites)
{
    UsbDriverImpl driver;
    unsigned char buffer[64];
    EXPECT_EQ(0, driver.read(buffer, 64));
    try
    {
        driver.write(buffer, 64);
        FAIL() << "write while closed";
    }
    catch (Poco::Exception& e)
    {
        EXPECT_EQ("Port not open", e.message());
    }
}

TEST_F(UsbDriverImplTest, readsReportsAndTimesOutWithZero)
{
    auto endpoint = addDevice("/dev/hidraw0");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    UsbDriverImpl driver;
    driver.open(0);
    unsigned char buffer[64];
    EXPECT_EQ(0, driver.read(buffer, 64)) << "nothing within the read timeout";
    endpoint->pushReport(Bytes(64, 0x01));
    EXPECT_EQ(64, driver.read(buffer, 64));
    driver.write(buffer, 64);
    EXPECT_EQ(1u, endpoint->written().size());
}

namespace {

struct WriteFailure
{
    const char* name;
    int result;
    int error;
    const char* text;
};

void PrintTo(const WriteFailure& failure, std::ostream* os)
{
    *os << failure.name;
}

// TestWithParam would bring in testing::Test a second time beside the fixture, so the parameter
// interface is mixed in on its own.
class UsbDriverWriteFailureTest : public UsbDriverImplTest, public ::testing::WithParamInterface<WriteFailure>
{
};

} // namespace

TEST_P(UsbDriverWriteFailureTest, mapsTheDeviceResultToItsText)
{
    auto endpoint = addDevice("/dev/hidraw0");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    UsbDriverImpl driver;
    driver.open(0);
    endpoint->failWrites(GetParam().result, GetParam().error);
    unsigned char report[64] = {1};
    try
    {
        driver.write(report, 64);
        FAIL() << "no exception";
    }
    catch (Poco::IOException& e)
    {
        EXPECT_EQ(GetParam().text, e.message());
    }
}

// ENODEV counts as a lost device and gets its own text. The two other error codes appear as
// numbers in the message, 13 for EACCES and 5 for EIO on Linux; the timeout text carries no
// number.
INSTANTIATE_TEST_SUITE_P(
    Results, UsbDriverWriteFailureTest,
    ::testing::Values(WriteFailure{"unplugged", HidDevice::WRITE_FAILED, ENODEV, "Interface not connected"},
                      WriteFailure{"otherError", HidDevice::WRITE_FAILED, EACCES, "USB driver: Send Error (WriteFile error 13)"},
                      WriteFailure{"timeout", HidDevice::WRITE_TIMEOUT, 0,
                                   "USB driver: Send Error (WaitForSingleObject Timeout)"},
                      WriteFailure{"incomplete", HidDevice::WRITE_INCOMPLETE, EIO,
                                   "USB driver: Send Error (GetOverlappedResult error 5)"}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return std::string(info.param.name); });

// After unplug the read has to throw, because 0 already means that no report came in time.
TEST_F(UsbDriverImplTest, readOfAnUnpluggedDeviceThrowsInterfaceNotConnected)
{
    auto endpoint = addDevice("/dev/hidraw0");
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();
    UsbDriverImpl driver;
    driver.open(0);
    endpoint->unplug();
    unsigned char buffer[64];
    try
    {
        driver.read(buffer, 64);
        FAIL() << "no exception";
    }
    catch (Poco::IOException& e)
    {
        EXPECT_EQ("Interface not connected", e.message());
    }
}

// Index 7 must be hidraw7 because the eight devices are added in the order 0 to 7. A failed lookup
// is tolerated, but a different path or a size other than 8 counts as torn.
TEST_F(UsbDriverImplTest, refreshAndLookupFromTwoThreadsSeeOnlyWholeLists)
{
    for (int i = 0; i < 8; ++i)
        addDevice("/dev/hidraw" + std::to_string(i));
    accept(VENDOR, PRODUCT);
    UsbDriverImpl::enumerate();

    std::atomic<bool> stop{false};
    std::thread scanner([&] {
        for (int i = 0; i < 200 && !stop; ++i)
            UsbDriverImpl::enumerate();
    });
    // Touched by this thread alone, so it needs no atomic. Counting instead of asserting inside
    // the loop makes sure join is reached; destroying a thread that is still joinable would call
    // std::terminate.
    int torn = 0;
    for (int i = 0; i < 2000; ++i)
    {
        UsbDeviceRecord record;
        // The list is either whole or (inside a refresh) not visible at all.
        if (UsbDriverImpl::getDeviceList().lookup(7, record) && record.path != "/dev/hidraw7")
            ++torn;
        const std::size_t size = UsbDriverImpl::getDeviceList().size();
        if (size != 8)
            ++torn;
    }
    stop = true;
    scanner.join();
    EXPECT_EQ(0, torn);
}
