/*
 * Checks how connected USB interfaces are found, filtered and described, with simulated HID
 * devices in place of real ones. A device is listed only if its vendor and product id pass the
 * filter in UsbDriverImpl, which a KnxPortHolder or setupDeviceFilter installs, so tests do one of
 * these before they search. A search with probing also opens each accepted device and describes
 * only those that open. The last tests cover the holder, which keeps the found descriptions and
 * releases its port in use.
 */
#include "access/core/KnxPortHolder.h"
#include "access/hid/UsbDriverImpl.h"
#include "access/usb/KnxUsbDeviceTable.h"
#include "access/usb/UsbPort.h"
#include "access/usb/UsbPortEnumerator.h"
#include "support/LogCapture.h"
#include "support/SimulatedKnxUsbInterface.h"

#include <gtest/gtest.h>

using lumora::access::KnxPortHolder;
using lumora::access::UsbPort;
using lumora::io::usb::UsbDriverImpl;
using lumora::test::hidDeviceInfo;
using lumora::test::LogCapture;
using lumora::test::ScopedHidLayer;
using lumora::test::SimulatedHidLayer;
using lumora::test::SimulatedKnxUsbInterface;
using lumora::utility::PropertyCollection;
namespace UsbPortEnumerator = lumora::access::UsbPortEnumerator;

namespace {

// Gives each test its own HID layer and two interfaces, whose endpoints a test attaches under the
// device paths and ids it needs. The layer is declared ahead of scope because scope is initialised
// from it.
class UsbPortEnumeratorTest : public ::testing::Test
{
protected:
    UsbPortEnumeratorTest() : layer(std::make_shared<SimulatedHidLayer>()), scope(layer) {}

    SimulatedHidLayer::Ptr layer;
    ScopedHidLayer scope;
    SimulatedKnxUsbInterface first;
    SimulatedKnxUsbInterface second;
};

/// A holder whose port in use a test sets.
class HolderWithPort : public KnxPortHolder
{
public:
    // Sets the protected member directly, so releasePort can be tested with a port that the test
    // opened itself.
    void hold(lumora::connector::Connector::Ptr port) { _port = std::move(port); }
    lumora::connector::Connector::Ptr held() const { return _port; }
};

} // namespace

TEST_F(UsbPortEnumeratorTest, findsNothingBeforeAHolderInstalledTheTable)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), first.endpoint());
    std::vector<PropertyCollection> out;
    EXPECT_EQ(0, UsbPortEnumerator::searchUsbPorts(out, true));
    EXPECT_TRUE(out.empty());

    // The holder is not used any further: constructing it is what installs the table as the device
    // filter, and the same search then finds the device.
    KnxPortHolder holder;
    std::size_t count = 0;
    const lumora::access::KnxUsbDeviceId* table = lumora::access::acceptedKnxUsbDevices(count);
    const auto pairs = UsbDriverImpl::deviceFilter().pairs();
    ASSERT_EQ(count, pairs.size());
    EXPECT_EQ(table[0].vendorId, pairs.front().first);
    EXPECT_EQ(1, UsbPortEnumerator::searchUsbPorts(out, true));
}

TEST_F(UsbPortEnumeratorTest, describesEachAcceptedInterfaceThatOpens)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104, "SERIAL-0"), first.endpoint());
    // Its ids are accepted but it has no endpoint, so it adds to the returned count and gets no
    // description.
    layer->addDevice(hidDeviceInfo("/dev/hidraw1", 0x147B, 0x5120), nullptr);           // cannot be opened
    layer->addDevice(hidDeviceInfo("/dev/hidraw2", 0x046D, 0xC31C), second.endpoint()); // a keyboard
    KnxPortHolder holder;
    std::vector<PropertyCollection> out;
    // The return value and the size of out differ on purpose: of three devices two pass the
    // filter, and one of those can be opened.
    EXPECT_EQ(2, UsbPortEnumerator::searchUsbPorts(out, true)) << "both accepted devices count";
    ASSERT_EQ(1u, out.size());
    const PropertyCollection& d = out[0];
    EXPECT_EQ("knx.usb", d.getAs<std::string>("port.type"));
    EXPECT_EQ(0, d.getAs<unsigned>("knx.usb.index.internal"));
    EXPECT_EQ(0x0E77u, d.getAs<unsigned>("knx.usb.vendor_id"));
    EXPECT_EQ(0x0104u, d.getAs<unsigned>("knx.usb.product_id"));
    EXPECT_EQ("Simulated Maker", d.getAs<std::string>("knx.usb.manufacturer_string"));
    EXPECT_EQ("SERIAL-0", d.getAs<std::string>("knx.usb.serial_number_string"));
    EXPECT_EQ(4u, d.getAs<unsigned>("knx.protocol"));
    EXPECT_EQ(2u, d.getAs<unsigned>("knx.media_types"));
    EXPECT_TRUE(first.endpoint()->waitUntilClosed(5000)) << "the probe port closed the device again";
}

TEST_F(UsbPortEnumeratorTest, withoutProbingEveryAcceptedDeviceIsListedAndEmptySerialsStayOut)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104, ""), first.endpoint());
    layer->addDevice(hidDeviceInfo("/dev/hidraw1", 0x147B, 0x5120), nullptr);
    // No holder exists in this test, so the filter is installed directly.
    UsbPortEnumerator::setupDeviceFilter();
    std::vector<PropertyCollection> out;
    // With false as the last argument no device is opened, so the one without an endpoint is
    // listed as well.
    EXPECT_EQ(2, UsbPortEnumerator::search("knx.usb", out, false));
    ASSERT_EQ(2u, out.size());
    // An empty serial number leaves the property out, so a reader has to ask hasProperty before
    // getting it.
    EXPECT_FALSE(out[0].hasProperty("knx.usb.serial_number_string"));
    EXPECT_EQ(0x147Bu, out[1].getAs<unsigned>("knx.usb.vendor_id"));
}

TEST_F(UsbPortEnumeratorTest, probeOfAnotherPortTypeFails)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), first.endpoint());
    UsbPortEnumerator::setupDeviceFilter();
    UsbDriverImpl::enumerate();
    PropertyCollection description;
    // Each failing call has one thing wrong: first the port type, with device 0 present, then the
    // index 5, with only one device attached. The last call has both right and succeeds.
    EXPECT_FALSE(UsbPortEnumerator::probe("knx.ip.routing", 0, description));
    EXPECT_FALSE(UsbPortEnumerator::probe("knx.usb", 5, description));
    EXPECT_TRUE(UsbPortEnumerator::probe("knx.usb", 0, description));
}

// A port that cannot be made at all has no open that could have logged why.
TEST_F(UsbPortEnumeratorTest, probeLogsWhyItMadeNoPort)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), first.endpoint());
    UsbPortEnumerator::setupDeviceFilter();
    UsbDriverImpl::enumerate();
    LogCapture log("lumora.access.UsbPortEnumerator");
    PropertyCollection description;
    EXPECT_FALSE(UsbPortEnumerator::probe("knx.ip.routing", 0, description));
    EXPECT_FALSE(UsbPortEnumerator::probe("knx.no_such_port", 0, description));
    EXPECT_EQ(1u, log.count("Probing USB device 0 as \"knx.ip.routing\" failed: Exception: Not a usb port type"));
    // This text stops after the colon, so the reason given for an unknown port type is left open,
    // while the line above fixes the full reason.
    EXPECT_EQ(1u, log.count("Probing USB device 0 as \"knx.no_such_port\" failed: "));
}

TEST_F(UsbPortEnumeratorTest, holderKeepsTheFoundUsbDescriptions)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), first.endpoint());
    // Same vendor and product id as the first device; only path and serial differ, and both
    // devices must still get a description.
    layer->addDevice(hidDeviceInfo("/dev/hidraw1", 0x0E77, 0x0104, "SERIAL-1"), second.endpoint());
    KnxPortHolder holder;
    holder.updateUsbPorts();
    ASSERT_EQ(2u, holder.getPortDescriptions().size());
    EXPECT_EQ(1, holder.getPortDescriptions()[1].getAs<int>("knx.usb.index.internal"));
    // The second update finds the same two devices. Appending them instead of replacing the list
    // would give four.
    holder.updateUsbPorts();
    EXPECT_EQ(2u, holder.getPortDescriptions().size()) << "a refresh replaces the list";
}

TEST_F(UsbPortEnumeratorTest, releasePortClosesOnlyWhenTheHandlerAgrees)
{
    layer->addDevice(hidDeviceInfo("/dev/hidraw0", 0x0E77, 0x0104), first.endpoint());
    HolderWithPort holder;
    // The device list has to be filled before openByIndex can find device 0.
    UsbDriverImpl::enumerate();
    auto port = std::make_shared<UsbPort>();
    port->openByIndex(0);
    bool allow = false;
    // The handler reads allow by reference, so changing the variable later changes its answer
    // without setting a new handler.
    holder.setCloseHandler([&] { return allow; });
    holder.hold(port);
    holder.releasePort();
    EXPECT_TRUE(port->isOpen());
    // A refusal leaves the port both open and held. After consent the holder closes it and drops
    // its reference; the test's own shared pointer keeps the object alive for the isOpen check.
    EXPECT_EQ(port, holder.held());
    allow = true;
    holder.releasePort();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(holder.held());
}
