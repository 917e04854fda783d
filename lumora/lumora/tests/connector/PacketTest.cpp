/*
 * Checks how packets hold, copy and describe their bytes, and how the packet types and the factory
 * build on that. Data goes in through constructors, read, setBuffer or the factory, and comes out
 * through write and getBuffer; toProperties turns it into named values. Protocol, timestamp and
 * connector description live in a separate property collection, which a process-wide switch can
 * turn off. The tests therefore share that switch, and the fixture turns it on again after each of
 * them.
 */
#include "access/core/KnxPacket.h"
#include "connector/Packet.h"
#include "connector/PacketFactory.h"
#include "connector/SdkKeys.h"
#include "connector/TagPacket.h"

#include <gtest/gtest.h>

using lumora::access::KnxPacket;
using lumora::connector::Packet;
using lumora::connector::PacketFactory;
using lumora::connector::TagPacket;
using lumora::connector::castPacket;
using lumora::utility::PropertyCollection;
using Bytes = std::vector<unsigned char>;

namespace {

/// Restores the process-wide packet properties switch after a test.
class PacketTest : public ::testing::Test
{
protected:
    // The switch is static, so a test that leaves it off would change the packets of later tests.
    // TearDown also runs when an ASSERT has ended the test early.
    void TearDown() override { Packet::setPropertiesEnabled(true); }
};

/// Keeps its data in another form and serialises it in write.
class CounterPacket : public Packet
{
public:
    std::size_t size() const override { return 3; }
    // Copies no more than length allows but returns 3 in any case, so the result is the size of
    // the packet, not the number of bytes copied.
    std::size_t write(unsigned char* buffer, std::size_t length) const override
    {
        for (std::size_t i = 0; i < 3 && i < length; ++i)
            buffer[i] = static_cast<unsigned char>(i + 1);
        return 3;
    }
};

} // namespace

TEST_F(PacketTest, emptyPacketDescribesEmptyDataAndSizeZero)
{
    Packet packet;
    PropertyCollection description;
    packet.toProperties(description);
    EXPECT_EQ(Bytes(), description.getProperty("frame.data").extract<Bytes>());
    EXPECT_EQ(0u, description.getProperty("frame.size").extract<unsigned int>());
}

TEST_F(PacketTest, readCutsOrExtendsToTheGivenLength)
{
    Packet packet(Bytes{1, 2, 3, 4});
    const unsigned char shorter[] = {9, 8};
    // read replaces the whole content instead of overwriting its start: after two bytes are read
    // into a packet of four, two remain, and six then make it grow to six.
    EXPECT_EQ(2u, packet.read(shorter, 2));
    EXPECT_EQ((Bytes{9, 8}), packet.getBuffer());
    const unsigned char longer[] = {5, 6, 7, 8, 9, 10};
    EXPECT_EQ(6u, packet.read(longer, 6));
    EXPECT_EQ((Bytes{5, 6, 7, 8, 9, 10}), packet.getBuffer());
}

TEST_F(PacketTest, writeNeedsRoomForEveryByte)
{
    Packet packet(Bytes{1, 2, 3});
    unsigned char exact[3] = {0, 0, 0};
    EXPECT_EQ(3u, packet.write(exact, 3));
    EXPECT_EQ((Bytes{1, 2, 3}), Bytes(exact, exact + 3));

    // The 0xEE filling makes a partial copy visible: write must refuse before it touches the
    // buffer, so both bytes are still 0xEE after the exception.
    unsigned char tooShort[2] = {0xEE, 0xEE};
    try
    {
        packet.write(tooShort, 2);
        FAIL() << "expected Poco::Exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Invalid Buffer", e.message());
        EXPECT_EQ(0, e.code());
    }
    EXPECT_EQ((Bytes{0xEE, 0xEE}), Bytes(tooShort, tooShort + 2));
}

TEST_F(PacketTest, getBufferLetsASubclassSerialiseItself)
{
    // This packet hands no bytes to its base class, so 1, 2, 3 can only come from the overridden
    // write, and the size of 3 from the overridden size.
    CounterPacket packet;
    EXPECT_EQ((Bytes{1, 2, 3}), packet.getBuffer());
    PropertyCollection description;
    packet.toProperties(description);
    EXPECT_EQ(3u, description.getProperty("frame.size").extract<unsigned int>());
}

TEST_F(PacketTest, newPacketCarriesTheThreePacketProperties)
{
    // A number gives the length, filled with zeros; a Bytes value gives the content itself.
    Packet packet(4);
    EXPECT_EQ(Bytes(4, 0), packet.getBuffer());
    EXPECT_EQ("", packet.getProtocol());
    EXPECT_EQ("", packet.getConnectorDescription());
    EXPECT_NO_THROW(packet.getTimestamp());
    packet.setProtocol("knx");
    packet.setConnectorDescription("port A");
    // The collection joins the packet's own properties, such as the protocol, with what
    // toProperties describes, such as the size.
    PropertyCollection full = packet.toPropertyCollection();
    EXPECT_EQ("knx", full.getPropertyString("frame.protocol"));
    EXPECT_EQ("port A", full.getPropertyString("frame.connector_description"));
    EXPECT_EQ(4u, full.getProperty("frame.size").extract<unsigned int>());
}

TEST_F(PacketTest, switchOffLeavesPacketWithoutProperties)
{
    Packet::setPropertiesEnabled(false);
    Packet packet(2);
    EXPECT_TRUE(packet.getProperties().isEmpty());
    // With the switch off the setters do nothing and raise no error, while the getters throw
    // because the property does not exist.
    packet.setProtocol("knx");
    packet.setTimestamp();
    packet.setConnectorDescription("port");
    EXPECT_TRUE(packet.getProperties().isEmpty());
    EXPECT_THROW(packet.getProtocol(), Poco::NotFoundException);
    EXPECT_THROW(packet.getTimestamp(), Poco::NotFoundException);
    KnxPacket knx;
    EXPECT_TRUE(knx.getProperties().isEmpty());
}

TEST_F(PacketTest, timestampOfWrongTypeOrEmptyValueIsRefused)
{
    Packet packet;
    // The property exists here but holds no value, so the lookup succeeds and the extraction
    // fails. That gives InvalidAccessException instead of the NotFoundException of a missing
    // property.
    packet.getProperties().setProperty(lumora::keys::FRAME_TIMESTAMP, Poco::Dynamic::Var());
    try
    {
        packet.getTimestamp();
        FAIL() << "expected Poco::InvalidAccessException";
    }
    catch (const Poco::InvalidAccessException& e)
    {
        EXPECT_EQ("Can not extract empty value.", e.message());
    }
    // A string is not converted to a timestamp; the type has to match exactly.
    packet.getProperties().setProperty(lumora::keys::FRAME_TIMESTAMP, std::string("now"));
    EXPECT_THROW(packet.getTimestamp(), Poco::BadCastException);
}

TEST_F(PacketTest, defaultKnxPacketHolds128ZeroBytesOfProtocolKnx)
{
    KnxPacket packet;
    EXPECT_EQ(Bytes(128, 0), packet.getBuffer());
    EXPECT_EQ("knx", packet.getProtocol());
    EXPECT_EQ("knx", KnxPacket(Bytes{0x29, 0x00}).getProtocol());
    EXPECT_EQ(Bytes(5, 0), KnxPacket(5).getBuffer());
}

TEST_F(PacketTest, castPacketSharesOwnershipOrReportsFailure)
{
    Packet::Ptr knx = std::make_shared<KnxPacket>(Bytes{0x11});
    std::shared_ptr<KnxPacket> cast = castPacket<KnxPacket>(knx, true);
    ASSERT_TRUE(cast);
    EXPECT_EQ(knx.get(), cast.get());
    // The cast pointer shares the count of the original: knx and cast make 2, and either one keeps
    // the packet alive.
    EXPECT_EQ(2, knx.use_count());

    Packet::Ptr tag = std::make_shared<TagPacket>("KNX bus connected", 2);
    // The second argument chooses how a mismatch is reported: false returns a null pointer, true
    // throws.
    EXPECT_FALSE(castPacket<KnxPacket>(tag, false));
    try
    {
        castPacket<KnxPacket>(tag, true);
        FAIL() << "expected Poco::Exception";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Packet conversion failed", e.message());
        EXPECT_EQ(0, e.code());
    }
}

TEST_F(PacketTest, tagPacketDescribesItselfAsComment)
{
    TagPacket packet("KNX bus connected", 2);
    PropertyCollection description;
    packet.toProperties(description);
    // The text of a tag is a property and not frame data, hence size 0.
    EXPECT_EQ(0u, description.getProperty("frame.size").extract<unsigned int>());
    EXPECT_EQ("Comment", description.getPropertyString("frame.name"));
    EXPECT_EQ("tag", description.getPropertyString("frame.protocol"));
    EXPECT_EQ("KNX bus connected", description.getPropertyString("mek.telegram"));
    EXPECT_EQ(2, description.getProperty("level").extract<int>());
}

TEST_F(PacketTest, factoryCopiesDataOrMakesZeros)
{
    PacketFactory factory;
    EXPECT_EQ(Bytes(5, 0), factory.create(nullptr, 5)->getBuffer());
    const unsigned char data[] = {0x29, 0x00, 0xBC};
    Packet::Ptr packet = factory.create(data, 3);
    EXPECT_EQ((Bytes{0x29, 0x00, 0xBC}), packet->getBuffer());
    EXPECT_EQ(0u, factory.create(nullptr, 0)->size());
}

TEST_F(PacketTest, setBufferIgnoresNullOrZeroLength)
{
    Packet packet(Bytes{1, 2});
    // A null source keeps the old bytes and returns 0, unlike the factory, which answers null data
    // with zeros of the requested length.
    EXPECT_EQ(0u, packet.setBuffer(nullptr, 4));
    const unsigned char data[] = {7};
    EXPECT_EQ(0u, packet.setBuffer(data, 0));
    EXPECT_EQ((Bytes{1, 2}), packet.getBuffer());
    packet.assignBuffer(packet.getBuffer());
    EXPECT_EQ((Bytes{1, 2}), packet.getBuffer());
}
