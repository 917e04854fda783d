/*
 * Pins down the helpers that turn an access port's type key and media bits into an icon, a display
 * name or an entry in the list of offered types. The icon cases run as one parameterized test on a
 * fake port, with the expected paths compared as exact strings. The last test walks the type and
 * media combinations and asks the Qt resource system whether each icon really is compiled in.
 */
#include "lumora/access/connection/AccessPortTypes.h"

#include "support/FakeAccessPort.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace mek {
namespace {

struct IconCase
{
    const char* name;
    std::string type;
    // A negative value leaves the media property unset, while 0 sets it with no bit; both must end
    // at the plain USB icon.
    int media;
    bool zeboSupported;
    const char* icon;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class AccessPortIcons : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(AccessPortIcons, followTypeAndMedium)
{
    auto port = std::make_shared<test::FakeAccessPort>();
    port->setProperty("port.type", GetParam().type);
    if (GetParam().media >= 0)
        port->setProperty("knx.media_types", GetParam().media);
    if (GetParam().zeboSupported)
        port->setProperty("knx.is_zebo_supported", true);
    EXPECT_EQ(getAccessPortIconImage(port), QString(GetParam().icon));
}

// Two media bits show the precedence: 0x12 holds 0x10 and 0x02 and gives the tp icon, 0x14 holds
// 0x10 and 0x04 and gives rf, so pl appears only when 0x04 stands alone.
INSTANTIATE_TEST_SUITE_P(Types, AccessPortIcons,
    ::testing::Values(IconCase{"usbTpAndRf", "knx.usb", 0x12, false, ":images/knx_usb_tp.png"},
        IconCase{"usbPlAndRf", "knx.usb", 0x14, false, ":images/knx_usb_rf.png"},
        IconCase{"usbPl", "knx.usb", 0x04, false, ":images/knx_usb_pl.png"},
        IconCase{"usbNoMedium", "knx.usb", 0, false, ":images/knx_usb.png"},
        IconCase{"usbWithoutMediaKey", "knx.usb", -1, false, ":images/knx_usb.png"},
        IconCase{"zeboUnsupportedIsUsb", "knx.zebo.usb", 0x02, false, ":images/knx_usb_tp.png"},
        IconCase{"zeboSupported", "knx.zebo.usb", 0x02, true, ":images/knx_zebo_usb_tp.png"},
        IconCase{"routing", "knx.ip.routing", 0, false, ":/images/knx_ip_rout.png"},
        IconCase{"unknown", "x.y", 0, false, ":images/user.png"}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

TEST(AccessPortTypesTest, displayNamesAndUnknownKeys)
{
    EXPECT_EQ(accessPortTypeDisplayName("knx.ip.tunneling"), "KNXnet/IP Tunneling");
    EXPECT_EQ(accessPortTypeDisplayName("zebo.tcp.1x"), "ZEBO TCP (1.x)");
    EXPECT_EQ(accessPortTypeDisplayName("my.port"), "my.port");
}

TEST(AccessPortTypesTest, removePortTypesKeepsOrder)
{
    std::vector<std::string> types{"knx.ip.routing", "knx.ip.tunneling", "knx.usb"};
    // An excluded type that is not in the list, here zebo.tcp, is ignored.
    removePortTypes(types, {"knx.ip.routing", "zebo.tcp"});
    EXPECT_EQ(types, (std::vector<std::string>{"knx.ip.tunneling", "knx.usb"}));
}

TEST(AccessPortTypesTest, factoryOffersTheThreeKnxTypes)
{
    EXPECT_EQ(getAccessPortTypes(), (std::vector<std::string>{"knx.ip.routing", "knx.ip.tunneling", "knx.usb"}));
    // Having an icon does not make a type creatable: this one is in the icon test below, yet the
    // factory throws for it.
    EXPECT_THROW(createAccessPort("knx.ip.management"), Poco::Exception);
}

} // namespace
} // namespace mek

namespace mek {
namespace {

TEST(AccessPortTypesTest, everyIconOfTheTablesIsAResource)
{
    registerMetaTypes();
    const char* types[] = {"knx.ip.tunneling", "knx.ip.routing", "knx.ip.management", "knx.usb", "knx.zebo.usb",
        "knx.serial.ft12", "zebo.knx.ft12.serial", "knx.serial.pelk", "knx.link_layer_server", "zebo.serial.ft12",
        "zebo.tcp.2x", "zebo.tcp", "zebo.tcp.1x", "raw.serial", "datagram", "multicast", "knx.loopback", "pcap", "x"};
    for (const char* type : types)
        for (unsigned int media : {0x00u, 0x02u, 0x04u, 0x10u})
        {
            // A path that begins with a colon is looked up in the compiled-in resources, so a
            // missing qrc entry fails here and names the type.
            const QString icon = accessPortIconName(type, media);
            EXPECT_TRUE(QFile::exists(icon)) << type << " " << icon.toStdString();
        }
    for (const char* image : {":/images/magnifier.png", ":/images/connect.png", ":/images/disconnect.png",
             ":/images/setting_tools.png", ":/images/open.png", ":/images/printer.png"})
        EXPECT_TRUE(QFile::exists(image)) << image;
}

} // namespace
} // namespace mek
