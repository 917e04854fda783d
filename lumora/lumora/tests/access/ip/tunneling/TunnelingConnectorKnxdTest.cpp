// The tunnelling connection against knxd, a real KNXnet/IP server (core
// version 1, UDP), inside a network namespace made by the test.

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/KnxdServer.h"

using lumora::access::KnxPacket;
using lumora::access::TunnelingConnector;
using lumora::test::ConnectorProbe;
using lumora::test::eventually;
using Bytes = std::vector<uint8_t>;

namespace {

/// L_Data.req, group write of 1 to 1/2/3, source 0.0.0 (the server fills it in).
const Bytes GROUP_WRITE_REQ = {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};

// Gives each test its own connector, already aimed at knxd but not opened, and a probe on it that
// records events by number. Opening is left to the test because some settings, such as the layer,
// have to be in place before it.
class TunnelingConnectorKnxdTest : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        KnxdTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the lines below would ask for the address and port of a server that may not be
        // running.
        if (IsSkipped() || HasFatalFailure())
            return;
        connector = std::make_shared<TunnelingConnector>();
        connector->storeConnectionParameters(knxd().serverAddress(), knxd().serverAddress(), knxd().port(), 1, false);
        probe.reset(new ConnectorProbe(*connector));
    }
    void TearDown() override
    {
        connector.reset();
        probe.reset();
        KnxdTest::TearDown();
    }

    /// The first received cEMI frame with the message code (bounded wait).
    Bytes waitForCemi(lumora::connector::ScopedQueueConnectorRxQueue& queue, uint8_t messageCode)
    {
        // 50 rounds of 200 ms bound the wait to about 10 s. A packet that does not match also uses
        // up a round, so steady other traffic shortens the wait.
        for (int i = 0; i < 50; ++i)
        {
            try
            {
                auto packet = queue.receive(200);
                // The cast passes over queued packets that are not KNX packets, and the first byte
                // of a cEMI frame is its message code. Whatever does not match is dropped, so a
                // later call for another code cannot find it.
                if (std::dynamic_pointer_cast<KnxPacket>(packet) && packet->getBuffer().at(0) == messageCode)
                    return packet->getBuffer();
            }
            catch (const Poco::TimeoutException&)
            {
            }
        }
        // Empty means that nothing matched in time; callers assert on that before they index into
        // the frame.
        return {};
    }

    std::shared_ptr<TunnelingConnector> connector;
    std::unique_ptr<ConnectorProbe> probe;
};

} // namespace

TEST_F(TunnelingConnectorKnxdTest, connectsOnLinkLayerAndGetsTunnelAddressFromCrd)
{
    connector->open();
    EXPECT_TRUE(connector->isConnected());
    // Four bits area, four bits line, eight bits device: 0x11F0 is 1, 1 and 0xF0 = 240.
    EXPECT_EQ(0x11F0, connector->getTunnelIndividualAddress()) << "1.1.240";
    // Core version below 2: the first heartbeat went out inside connect.
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(6); })) << "KNX bus connected after the heartbeat";
    connector->close();
    EXPECT_FALSE(connector->isConnected());
}

TEST_F(TunnelingConnectorKnxdTest, secondTunnelGetsTheNextClientAddress)
{
    // This connection stays open during the test, so 1.1.240 is taken and the second tunnel is
    // given 0x11F1, 1.1.241.
    connector->open();
    TunnelingConnector second;
    second.storeConnectionParameters(knxd().serverAddress(), knxd().serverAddress(), knxd().port(), 1, false);
    second.open();
    EXPECT_EQ(0x11F1, second.getTunnelIndividualAddress());
    second.close();
}

TEST_F(TunnelingConnectorKnxdTest, refusedLayerGivesTheStatusException)
{
    connector->setLayer(4); // raw: knxd refuses it
    try
    {
        connector->open();
        // FAIL records the failure and returns, so it does not end up in the catch below. An
        // exception of another type is not caught and fails the test too.
        FAIL() << "knxd accepted a raw tunnel";
    }
    catch (const lumora::access::KnxNetIpException& e)
    {
        EXPECT_NE(0, e.code());
    }
    EXPECT_FALSE(connector->isOpen());
}

TEST_F(TunnelingConnectorKnxdTest, lDataRequestIsAcknowledgedAndConfirmed)
{
    connector->open();
    // The queue exists before the send, so a quick confirmation cannot arrive unseen.
    lumora::connector::ScopedQueueConnectorRxQueue queue(*connector);
    const uint8_t before = connector->getSendSequenceCounter();
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    // The sum is an int; the cast makes it wrap like the one-byte counter, so 255 is followed by 0
    // and not 256.
    EXPECT_EQ(static_cast<uint8_t>(before + 1), connector->getSendSequenceCounter()) << "acknowledged";
    const Bytes confirmation = waitForCemi(queue, 0x2E);
    ASSERT_FALSE(confirmation.empty()) << "no L_Data.con";
    // With no additional information in the frame, bytes 6 and 7 hold the destination. 0x0A03
    // splits into 5, 3 and 8 bits: 1/2/3.
    EXPECT_EQ(0x0A03, (confirmation[6] << 8) | confirmation[7]) << "destination 1/2/3";
    // Bit 0 of the first control byte is the confirm flag: 0 means no error, 1 means error.
    EXPECT_EQ(0, confirmation[2] & 0x01) << "positive confirmation";
}

TEST_F(TunnelingConnectorKnxdTest, groupTelegramFromKnxtoolArrivesAsLDataInd)
{
    connector->open();
    lumora::connector::ScopedQueueConnectorRxQueue queue(*connector);
    knxd().groupSwrite("1/2/3", 1);
    const Bytes indication = waitForCemi(queue, 0x29);
    ASSERT_FALSE(indication.empty()) << "no L_Data.ind";
    EXPECT_EQ(0x0A03, (indication[6] << 8) | indication[7]);
    // The last byte joins the low bits of the write service, 0x80, with the six-bit value 1.
    EXPECT_EQ(0x81, indication.back()) << "A_GroupValue_Write 1";
}

TEST_F(TunnelingConnectorKnxdTest, clientDisconnectReleasesTheTunnelForTheNextClient)
{
    connector->open();
    connector->close();
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    // No wait is needed here: event 4 has been seen, and event 3 has to be there before it.
    EXPECT_TRUE(probe->hasEvent(3)) << "closing comes before closed";
    // knxd has eight client addresses: without the DISCONNECT the ninth
    // connection would be refused.
    for (int i = 0; i < 8; ++i)
    {
        TunnelingConnector next;
        next.storeConnectionParameters(knxd().serverAddress(), knxd().serverAddress(), knxd().port(), 1, false);
        // The fixture's connector was the first connection, so round 0 is connection 2 and round 7
        // is connection 9.
        ASSERT_NO_THROW(next.open()) << "connection " << i + 2;
        EXPECT_GE(next.getTunnelIndividualAddress(), 0x11F0);
        EXPECT_LE(next.getTunnelIndividualAddress(), 0x11F7);
        next.close();
    }
}

TEST_F(TunnelingConnectorKnxdTest, knxdStoppedUnderAnOpenConnectionEndsItWithoutHanging)
{
    connector->open();
    // Forgets the events of the opening, so that those awaited below can only stem from the stop.
    probe->clear();
    knxd().stop();
    // Either knxd says goodbye (DISCONNECT_REQUEST) or the heartbeat fails
    // (three CONNECTIONSTATE attempts after at most two ticks).
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(5); }, 20000)) << "no terminated event";
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    EXPECT_FALSE(connector->isConnected());
    // After the termination a send has to fail with an exception; it must not wait for an
    // acknowledgement that cannot come.
    EXPECT_THROW(connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ)), Poco::Exception);
}
