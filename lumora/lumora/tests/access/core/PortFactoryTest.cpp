/*
 * Checks that the port factory creates ports by exact type key, and that a port holder lists its
 * descriptions in a fixed order and leaves its close handler alone while it has no port. The
 * factory is one shared instance, but its create calls return separate ports.
 */
#include "access/core/AccessException.h"
#include "access/core/KnxPortHolder.h"
#include "access/core/PortFactory.h"
#include "access/usb/UsbPort.h"

#include <gtest/gtest.h>

namespace lumora {
namespace access {
namespace {

TEST(PortFactoryTest, listsTheThreeKnxTypesInOrder)
{
    EXPECT_EQ(PortFactory::instance()->getPortTypes(),
        (std::vector<std::string>{"knx.ip.routing", "knx.ip.tunneling", "knx.usb"}));
    EXPECT_EQ(PortFactory::instance(), PortFactory::instance());
}

TEST(PortFactoryTest, unknownKeyIsUnsupported)
{
    // Keys are matched by case: "KNX.USB" is refused although "knx.usb" works. The exception
    // message is the bare key.
    for (const std::string key : {"KNX.USB", "knx.ip.management", ""})
    {
        try
        {
            PortFactory::instance()->create(key);
            FAIL() << key;
        }
        catch (const UnsupportedPortTypeException& e)
        {
            EXPECT_EQ(e.message(), key);
            EXPECT_EQ(e.code(), 0x1003);
        }
    }
}

TEST(PortFactoryTest, createsANewClosedUsbPortPerCall)
{
    connector::Connector::Ptr first = PortFactory::instance()->create("knx.usb");
    connector::Connector::Ptr second = PortFactory::instance()->create("knx.usb");
    ASSERT_TRUE(std::dynamic_pointer_cast<UsbPort>(first));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ("knx.usb", first->getPortType());
}

/// A holder whose lists a test fills.
class FilledHolder : public KnxPortHolder
{
public:
    // Two USB entries against one of each other type show that the holder lists whole groups, not
    // one port per type.
    FilledHolder()
    {
        _routingPorts.resize(1);
        _routingPorts[0].setProperty("port.type", std::string("knx.ip.routing"));
        _tunnelingPorts.resize(1);
        _tunnelingPorts[0].setProperty("port.type", std::string("knx.ip.tunneling"));
        _usbPorts.resize(2);
        for (auto& usb : _usbPorts)
            usb.setProperty("port.type", std::string("knx.usb"));
    }
};

TEST(KnxPortHolderTest, descriptionsComeUsbThenTunnelingThenRouting)
{
    FilledHolder holder;
    std::vector<std::string> types;
    for (const auto& description : holder.getPortDescriptions())
        types.push_back(description.getPropertyString("port.type"));
    EXPECT_EQ(types, (std::vector<std::string>{"knx.usb", "knx.usb", "knx.ip.tunneling", "knx.ip.routing"}));
    // Of the four descriptions, two USB and one routing go, which leaves the tunneling one.
    holder.clearUsbPorts();
    holder.clearRoutingPorts();
    EXPECT_EQ(holder.getPortDescriptions().size(), 1u);
}

TEST(KnxPortHolderTest, releaseWithoutPortAsksNobody)
{
    KnxPortHolder holder;
    bool asked = false;
    // The handler would agree to the close, so only the flag can reveal that it was called.
    holder.setCloseHandler([&] {
        asked = true;
        return true;
    });
    holder.releasePort();
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace access
} // namespace lumora
