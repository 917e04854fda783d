#include "access/core/AccessPacket.h"
#include "access/core/KnxPacket.h"
#include "knx/BaseTelegramFormatter.h"
#include "knx/GenericTelegram.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using lumora::access::AccessPacket;
using lumora::access::KnxPacket;
using lumora::connector::Packet;
using lumora::utility::PropertyCollection;
using Bytes = std::vector<unsigned char>;

TEST(AccessPacketTest, packetWithoutBytesWritesOnlyDataAndSize)
{
    AccessPacket packet;
    PropertyCollection description;
    packet.toProperties(description);
    std::vector<std::string> keys;
    description.getKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"frame.data", "frame.size"}), keys);
    EXPECT_EQ(0u, description.getProperty("frame.size").extract<unsigned int>());
}

TEST(AccessPacketTest, bytesThatCannotBeDescribedStillGiveDataAndSize)
{
    // A cEMI L_Data.ind and a packet without "frame.protocol" (made while
    // packet properties were off): neither description may throw.
    KnxPacket knx(Bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x05, 0x01, 0x00, 0x81});
    Packet::setPropertiesEnabled(false);
    AccessPacket bare(Bytes{0xFF, 0x00});
    Packet::setPropertiesEnabled(true);

    PropertyCollection knxDescription;
    EXPECT_NO_THROW(knx.toProperties(knxDescription));
    EXPECT_EQ(11u, knxDescription.getProperty("frame.size").extract<unsigned int>());
    EXPECT_EQ(knx.getBuffer(), knxDescription.getProperty("frame.data").extract<Bytes>());

    PropertyCollection bareDescription;
    EXPECT_NO_THROW(bare.toProperties(bareDescription));
    EXPECT_EQ((Bytes{0xFF, 0x00}), bareDescription.getProperty("frame.data").extract<Bytes>());
}

TEST(AccessPacketTest, aProtocolNameThatIsNoTextStillGivesDataAndSize)
{
    // Anyone may set a packet's properties: a "frame.protocol" that holds a
    // number or nothing is a description that stops, not one that throws.
    const std::vector<std::pair<std::string, Poco::Dynamic::Var>> protocols = {
        {"a number", Poco::Dynamic::Var(5)}, {"nothing", Poco::Dynamic::Var()}};
    for (const auto& [held, protocol] : protocols)
    {
        AccessPacket packet(Bytes{0x29, 0x00});
        packet.getProperties().setProperty("frame.protocol", protocol);
        PropertyCollection description;
        lumora::test::LogCapture log("lumora.access.AccessPacket");
        AccessPacket::forgetDescriptionFailures();
        EXPECT_NO_THROW(packet.toProperties(description)) << held;
        EXPECT_EQ((Bytes{0x29, 0x00}), description.getProperty("frame.data").extract<Bytes>());
        EXPECT_EQ(1u, log.count("Describing a packet stopped: "));
    }
}

TEST(AccessPacketTest, constructorsMatchThePacketForms)
{
    EXPECT_EQ(Bytes(3, 0), AccessPacket(3).getBuffer());
    EXPECT_EQ((Bytes{1, 2}), AccessPacket(Bytes{1, 2}).getBuffer());
    EXPECT_EQ("", AccessPacket(Bytes{1}).getProtocol());
}

TEST(AccessPacketTest, knxPacketsAreDescribedAsCemiMessages)
{
    const Bytes bytes{0x29, 0x00, 0xBC, 0xE0, 0x11, 0x01, 0x0A, 0x05, 0x01, 0x00, 0x81};
    KnxPacket knx(bytes);
    PropertyCollection description;
    knx.toProperties(description);
    EXPECT_EQ("LPDU", description.getPropertyString("frame.name"));
    EXPECT_EQ("knx", description.getPropertyString("frame.protocol"));
    EXPECT_EQ(0x1101, description.getAs<int>("source"));
    EXPECT_EQ(0x0A05, description.getAs<int>("destination"));
    EXPECT_EQ(bytes, description.getProperty("frame.data").extract<Bytes>());

    // a cut telegram: whatever was described stays, nothing is thrown
    KnxPacket cut(Bytes{0x29, 0x00, 0xBC});
    PropertyCollection cutDescription;
    EXPECT_NO_THROW(cut.toProperties(cutDescription));
    EXPECT_EQ(3u, cutDescription.getProperty("frame.size").extract<unsigned int>());
}

TEST(AccessPacketTest, packetsWithoutProtocolNameAreDetectedFromTheirBytes)
{
    AccessPacket zebo(Bytes{0xF0, 0x01, 0x00, 0x00, 0x00, 0x00});
    PropertyCollection zeboDescription;
    zebo.toProperties(zeboDescription);
    EXPECT_EQ("zebo", zeboDescription.getPropertyString("frame.protocol"));
    EXPECT_EQ("GetServerItem.req", zeboDescription.getPropertyString("frame.name"));

    AccessPacket unknown(Bytes{0x01, 0x02, 0x03});
    PropertyCollection unknownDescription;
    unknown.toProperties(unknownDescription);
    std::vector<std::string> keys;
    unknownDescription.getKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"frame.data", "frame.size"}), keys);
}

TEST(AccessPacketTest, failedDescriptionKeepsTheKeysWrittenBefore)
{
    // A cEMI frame with message code 0xF0 and too few bytes for an object-server
    // service: the service frame refuses it after "frame.protocol" is written.
    KnxPacket knx(Bytes{0xF0, 0x01, 0x00});
    PropertyCollection description;
    lumora::test::LogCapture log("lumora.access.AccessPacket");
    AccessPacket::forgetDescriptionFailures();
    EXPECT_NO_THROW(knx.toProperties(description));
    EXPECT_EQ(3u, description.getProperty("frame.size").extract<unsigned int>());
    EXPECT_EQ("zebo", description.getPropertyString("frame.protocol"));
    // The row shows what was described; the log says why it stopped there.
    EXPECT_EQ(1u, log.count("Describing a knx packet stopped: "));
}

// The bus monitor describes every packet it captures: packets that cannot
// be described are logged once per kind of failure (the place and the
// exception's type), not once per packet or per bad value.
TEST(AccessPacketTest, packetsThatCannotBeDescribedAreLoggedOncePerKind)
{
    lumora::test::LogCapture log("lumora.access.AccessPacket");
    AccessPacket::forgetDescriptionFailures();
    for (int i = 0; i < 100; ++i)
    {
        KnxPacket cut(Bytes{0xF0, 0x01, static_cast<unsigned char>(i)});
        PropertyCollection description;
        EXPECT_NO_THROW(cut.toProperties(description));
        EXPECT_EQ("zebo", description.getPropertyString("frame.protocol"));
    }
    EXPECT_EQ(1u, log.count("Describing a knx packet stopped: ")) << log.texts().size() << " lines";

    AccessPacket numbered(Bytes{0x29, 0x00});
    numbered.getProperties().setProperty("frame.protocol", Poco::Dynamic::Var(5));
    PropertyCollection description;
    numbered.toProperties(description);
    EXPECT_EQ(1u, log.count("Describing a packet stopped: ")) << "another kind is told";
}

TEST(AccessPacketTest, knxPacketFromTelegramHoldsTheWrittenBytes)
{
    // A telegram with a raw payload: message code 0x29, then the payload.
    lumora::knx::GenericTelegram<lumora::knx::BaseTelegramFormatter, 0x29, 1, 1> telegram;
    telegram.setData({0x00, 0xBC, 0xE0});
    lumora::access::KnxPacket packet(telegram);
    EXPECT_EQ((std::vector<uint8_t>{0x29, 0x00, 0xBC, 0xE0}), packet.getBuffer());
    EXPECT_EQ("knx", packet.getProtocol());
}
