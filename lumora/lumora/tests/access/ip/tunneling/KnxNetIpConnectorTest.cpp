// The client connection against the scripted server over loopback: the bytes
// it sends, sequence counters both ways, repetitions and time-outs with their
// codes, server disconnects, foreign senders, TCP and the tunnelling features.

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/DeviceConfigurationConnector.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include "support/ConnectorProbe.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"
#include "support/ScriptedKnxNetIpServer.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <thread>

using lumora::access::KnxPacket;
using lumora::access::TunnelingConnector;
using lumora::test::ConnectorProbe;
using lumora::test::eventually;
using lumora::test::LogCapture;
using lumora::test::ScriptedKnxNetIpServer;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes GROUP_WRITE_REQ = {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};

Bytes groupWriteInd(uint8_t value)
{
    return {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x05, 0x0A, 0x03, 0x01, 0x00, static_cast<uint8_t>(0x80 | value)};
}

class KnxNetIpConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override { probe.reset(new ConnectorProbe(*connector)); }

    void connectUdp() { connectTo(server.udpPort(), 1); }
    void connectTcp() { connectTo(server.tcpPort(), 2); }

    /// Opens and waits until the events of the open (opened, then the bus
    /// state of the first heartbeat) were delivered, so that later checks see
    /// only what follows.
    void connectTo(uint16_t port, uint8_t hostProtocol)
    {
        connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", port, hostProtocol, false);
        connector->open();
        ASSERT_TRUE(eventually([&] { return probe->hasEvent(2) && (probe->hasEvent(6) || probe->hasEvent(7)); }));
    }

    /// Waits until n cEMI frames with the code were delivered.
    bool delivered(uint8_t messageCode, std::size_t n)
    {
        return eventually([&] { return probe->countReceived(messageCode) >= n; }, 3000);
    }

    // The logs the tests read. Poco does not lock a logger's channel, so they
    // are installed before the connection's threads start and, declared
    // before the connector, removed only after those threads stopped.
    LogCapture connectionLog{"lumora.access.KnxNetIpConnector"};
    LogCapture tunnelLog{"lumora.access.TunnelingConnector"};
    LogCapture transportLog{"lumora.access.KnxNetIpTransportLayer"};
    ScriptedKnxNetIpServer server;
    std::shared_ptr<TunnelingConnector> connector = std::make_shared<TunnelingConnector>();
    std::unique_ptr<ConnectorProbe> probe;
};

} // namespace

TEST_F(KnxNetIpConnectorTest, connectRequestCarriesOurEndpointAndTheLayer)
{
    connectUdp();
    const Bytes request = server.waitFor(0x0205);
    ASSERT_EQ(26u, request.size());
    const Bytes head(request.begin(), request.begin() + 8);
    EXPECT_EQ((Bytes{0x06, 0x10, 0x02, 0x05, 0x00, 0x1A, 0x08, 0x01}), head);
    EXPECT_EQ((Bytes{127, 0, 0, 1}), Bytes(request.begin() + 8, request.begin() + 12));
    EXPECT_EQ(Bytes(request.begin() + 6, request.begin() + 14), Bytes(request.begin() + 14, request.begin() + 22))
        << "control and data endpoint are the same socket";
    EXPECT_EQ((Bytes{0x04, 0x04, 0x02, 0x00}), Bytes(request.begin() + 22, request.end()));

    const Bytes state = server.waitFor(0x0207);
    ASSERT_EQ(16u, state.size());
    EXPECT_EQ(0x15, state[6]) << "channel id of the CONNECT_RESPONSE";
    EXPECT_EQ(0x00, state[7]);
    EXPECT_EQ(Bytes(request.begin() + 6, request.begin() + 14), Bytes(state.begin() + 8, state.end()));
}

TEST_F(KnxNetIpConnectorTest, extendedConnectRequestAsksForTheAddressAndBusMonitorLayer)
{
    connector->setRequestedIndividualAddress(0x11F3);
    connector->setLayer(2);
    connectUdp();
    const Bytes request = server.waitFor(0x0205);
    ASSERT_EQ(28u, request.size());
    EXPECT_EQ((Bytes{0x06, 0x04, 0x80, 0x00, 0x11, 0xF3}), Bytes(request.begin() + 22, request.end()));
}

TEST_F(KnxNetIpConnectorTest, unsupportedLayerIsRefusedBeforeAnythingIsSent)
{
    connector->setLayer(8);
    connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
    try
    {
        connector->open();
        FAIL();
    }
    catch (const lumora::access::UnsupportedLayerException& e)
    {
        EXPECT_EQ(0x1005, e.code());
    }
    EXPECT_EQ(0u, server.count(0x0205));
}

TEST_F(KnxNetIpConnectorTest, dataRequestCarriesChannelAndSequenceAndAdvancesOnAck)
{
    connectUdp();
    for (uint8_t i = 0; i < 3; ++i)
        connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    for (uint8_t i = 0; i < 3; ++i)
    {
        const Bytes request = server.waitFor(0x0420, i + 1u);
        ASSERT_EQ(21u, request.size());
        EXPECT_EQ((Bytes{0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x15, i, 0x00}),
            Bytes(request.begin(), request.begin() + 10));
        EXPECT_EQ(GROUP_WRITE_REQ, Bytes(request.begin() + 10, request.end()));
    }
    EXPECT_EQ(3, connector->getSendSequenceCounter());
}

struct AckCase
{
    const char* name;
    uint8_t status;
    int code; // 0: accepted
};

void PrintTo(const AckCase& c, std::ostream* os)
{
    *os << c.name;
}

class AckStatusTest : public KnxNetIpConnectorTest, public ::testing::WithParamInterface<AckCase>
{
};

TEST_P(AckStatusTest, statusDecidesAndCounterMovesOnlyOnSuccess)
{
    connectUdp();
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.ackStatus = GetParam().status; });
    if (GetParam().code == 0)
    {
        connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        EXPECT_EQ(1, connector->getSendSequenceCounter());
        return;
    }
    try
    {
        connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        FAIL() << "accepted";
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ(GetParam().code, e.code());
    }
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(5); })) << "a failed transmission ends the connection";
}

INSTANTIATE_TEST_SUITE_P(Statuses, AckStatusTest,
    ::testing::Values(AckCase{"noError", 0x00, 0}, AckCase{"knxConnection", 0x27, 0},
        AckCase{"connectionId", 0x21, 0x1013}, AckCase{"dataConnection", 0x26, 0x1014}),
    [](const ::testing::TestParamInfo<AckCase>& info) { return std::string(info.param.name); });

TEST_F(KnxNetIpConnectorTest, missingAckIsRepeatedTwiceThenNoResponse)
{
    connectUdp();
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.answerDataRequests = false; });
    LogCapture& log = transportLog;
    try
    {
        connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
        FAIL();
    }
    catch (const lumora::access::NoResponseLocalDeviceException& e)
    {
        EXPECT_EQ(0x1009, e.code());
    }
    EXPECT_EQ(3u, server.count(0x0420));
    const auto requests = server.received();
    for (const auto& r : requests)
        if (ScriptedKnxNetIpServer::serviceOf(r) == 0x0420)
            EXPECT_EQ(0, r[8]) << "every repetition with the same sequence counter";
    EXPECT_EQ(1u, log.count("sendAndWait, (Retries 3)"));
}

TEST_F(KnxNetIpConnectorTest, refusedConnectGivesTheStatusException)
{
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.connectStatus = 0x24; });
    try
    {
        connectUdp();
        FAIL();
    }
    catch (const lumora::access::NoMoreConnectionsException& e)
    {
        EXPECT_EQ(0x1011, e.code());
    }
    EXPECT_FALSE(connector->isOpen());
}

TEST_F(KnxNetIpConnectorTest, connectResponseWithKnxConnectionStatusIsAConnection)
{
    server.configure([](ScriptedKnxNetIpServer::Settings& s) {
        s.connectStatus = 0x27;
        s.connectionStateStatus = 0x27;
    });
    connectUdp();
    EXPECT_TRUE(connector->isConnected());
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(7); })) << "KNX bus disconnected";
}

TEST_F(KnxNetIpConnectorTest, serverSequenceZeroOneOneThreeDeliversTwoAndAcksThree)
{
    connectUdp();
    LogCapture& log = connectionLog;
    server.sendTunnelingRequest(groupWriteInd(0), 0);
    server.sendTunnelingRequest(groupWriteInd(1), 1);
    server.sendTunnelingRequest(groupWriteInd(1), 1);
    server.sendTunnelingRequest(groupWriteInd(3), 3);
    ASSERT_TRUE(log.waitFor("invalid sequence counter id. (3)", 3000));
    EXPECT_TRUE(delivered(0x29, 2));
    EXPECT_EQ(2u, probe->countReceived(0x29)) << "the repetition is not delivered again";
    // The acknowledgements went out before the warning; the server may still
    // be reading them.
    const Bytes thirdAck = server.waitFor(0x0421, 3);
    ASSERT_EQ(10u, thirdAck.size());
    EXPECT_EQ(1, thirdAck[8]) << "the repetition is acknowledged again";
    EXPECT_EQ(3u, server.count(0x0421));
    EXPECT_EQ(1u, log.count("Repeat data ack. (1)"));
    server.sendTunnelingRequest(groupWriteInd(2), 2);
    EXPECT_TRUE(delivered(0x29, 3)) << "the counter expects 2";
}

TEST_F(KnxNetIpConnectorTest, receiveCounterWrapsAfter256)
{
    connectUdp();
    for (int i = 0; i < 256; ++i)
        server.sendTunnelingRequest(groupWriteInd(1), i);
    ASSERT_TRUE(delivered(0x29, 256));
    server.sendTunnelingRequest(groupWriteInd(1), 255);
    ASSERT_TRUE(server.waitFor(0x0421, 257).size() == 10);
    server.sendTunnelingRequest(groupWriteInd(1), 0);
    EXPECT_TRUE(delivered(0x29, 257));
    EXPECT_EQ(257u, probe->countReceived(0x29));
}

TEST_F(KnxNetIpConnectorTest, dataRequestForAnotherChannelIsIgnored)
{
    connectUdp();
    LogCapture& log = connectionLog;
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.channelId = 0x16; });
    server.sendTunnelingRequest(groupWriteInd(1), 0);
    EXPECT_TRUE(log.waitFor("Received data request with invalid channel id", 3000));
    EXPECT_EQ(0u, server.count(0x0421));
}

TEST_F(KnxNetIpConnectorTest, datagramsFromOtherSendersAreDropped)
{
    connectUdp();
    const Bytes request = server.waitFor(0x0205);
    const uint16_t clientPort = static_cast<uint16_t>((request[12] << 8) | request[13]);
    Poco::Net::DatagramSocket intruder(Poco::Net::SocketAddress("127.0.0.1", 0));
    const Bytes forged = {0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, 0x15, 0x00, 0x00, 0x29, 0x00, 0xBC, 0xE0, 0x11,
        0x05, 0x0A, 0x03, 0x01, 0x00, 0x81};
    intruder.sendTo(forged.data(), static_cast<int>(forged.size()), Poco::Net::SocketAddress("127.0.0.1", clientPort));
    const Bytes disconnect = {0x06, 0x10, 0x02, 0x09, 0x00, 0x10, 0x15, 0x00, 0x08, 0x01, 127, 0, 0, 1, 0, 1};
    intruder.sendTo(disconnect.data(), static_cast<int>(disconnect.size()),
        Poco::Net::SocketAddress("127.0.0.1", clientPort));
    server.sendTunnelingRequest(groupWriteInd(1), 0);
    ASSERT_TRUE(delivered(0x29, 1));
    EXPECT_EQ(1u, probe->countReceived(0x29)) << "only the server's telegram";
    EXPECT_TRUE(connector->isConnected()) << "a forged DISCONNECT_REQUEST is ignored";
    EXPECT_EQ(0x00, server.waitFor(0x0421)[8]) << "the forged request took no sequence number";
}

TEST_F(KnxNetIpConnectorTest, serverDisconnectEndsTheConnectionAndTheNextSendReconnects)
{
    connectUdp();
    probe->clear();
    server.sendDisconnectRequest();
    const Bytes response = server.waitFor(0x020A);
    ASSERT_EQ(8u, response.size());
    EXPECT_EQ((Bytes{0x15, 0x00}), Bytes(response.begin() + 6, response.end()));
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    EXPECT_EQ((std::vector<unsigned long>{3, 5, 4}), probe->events());
    EXPECT_FALSE(connector->isConnected());
    EXPECT_TRUE(connector->isOpen());

    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(2u, server.count(0x0205));
    EXPECT_EQ(0, server.waitFor(0x0420)[8]) << "a new connection starts at sequence 0";
}

TEST_F(KnxNetIpConnectorTest, disconnectForAnotherChannelIsAnsweredWithConnectionIdError)
{
    connectUdp();
    server.sendDisconnectRequest(0x33);
    const Bytes response = server.waitFor(0x020A);
    ASSERT_EQ(8u, response.size());
    EXPECT_EQ((Bytes{0x33, 0x21}), Bytes(response.begin() + 6, response.end()));
    EXPECT_TRUE(connector->isConnected());
}

TEST_F(KnxNetIpConnectorTest, failingHeartbeatEndsTheConnection)
{
    connectUdp();
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.connectionStateStatus = 0x21; });
    probe->clear();
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(4); }, 12000));
    EXPECT_EQ((std::vector<unsigned long>{3, 5, 4}), probe->events());
    EXPECT_FALSE(connector->isConnected());
}

// A failed transmission ends the connection through terminate, whose result
// nobody reads: what its disconnect fails with must reach the log, of any
// kind. Here a transmit observer that throws a standard exception when the
// DISCONNECT_REQUEST goes out (the synchronous notification handler runs it
// on the sender's thread).
TEST_F(KnxNetIpConnectorTest, disconnectFailureOfAnyKindIsLogged)
{
    connector->setNotificationHandler(std::unique_ptr<lumora::connector::ConnectorNotificationHandler>(
        new lumora::connector::ConnectorNotificationHandler(*connector)));
    connectUdp();
    boost::signals2::scoped_connection observer =
        connector->getTxPacketSignal().connect([](lumora::connector::Packet::Ptr packet) {
            if (ScriptedKnxNetIpServer::serviceOf(packet->getBuffer()) == 0x0209)
                throw std::runtime_error("transmit observer failed");
        });
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.ackStatus = 0x21; });
    probe->clear();
    EXPECT_THROW(connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ)), Poco::Exception);
    EXPECT_EQ((std::vector<unsigned long>{3, 5, 4}), probe->events());
    EXPECT_EQ(1u, connectionLog.count("disconnect, The connection could not disconnect. (transmit observer failed)"));
    observer.disconnect();
}

TEST_F(KnxNetIpConnectorTest, sendingAnotherPacketTypeEndsTheConnection)
{
    connectUdp();
    probe->clear();
    try
    {
        connector->send(std::make_shared<lumora::access::KnxNetIpPacket>(Bytes{1, 2, 3}));
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Packet conversion failed", e.message());
    }
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    EXPECT_EQ((std::vector<unsigned long>{3, 5, 4}), probe->events());
}

TEST_F(KnxNetIpConnectorTest, overTcpDataRequestsAreNotAcknowledgedAndKeepSequenceZero)
{
    connectTcp();
    const Bytes request = server.waitFor(0x0205);
    EXPECT_EQ((Bytes{0x08, 0x02, 0, 0, 0, 0, 0, 0}), Bytes(request.begin() + 6, request.begin() + 14))
        << "TCP endpoints are 0.0.0.0:0";
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_EQ(0, server.waitFor(0x0420, 2)[8]);
    server.sendTunnelingRequest(groupWriteInd(1), 7);
    server.sendTunnelingRequest(groupWriteInd(1), 7);
    EXPECT_TRUE(delivered(0x29, 2)) << "any sequence counter is delivered";
    EXPECT_TRUE(delivered(0x2E, 2)) << "confirmations";
    EXPECT_EQ(0u, server.count(0x0421));
    connector->close();
    EXPECT_EQ(1u, server.count(0x0209));
}

TEST_F(KnxNetIpConnectorTest, featureReadReturnsTheValueAndNegativeReadsNameFeatureAndCode)
{
    connectUdp();
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.featureValue = {0x00, 0xFE}; });
    EXPECT_EQ((Bytes{0x00, 0xFE}), connector->readFeature(7));
    const Bytes get = server.waitFor(0x0422);
    EXPECT_EQ((Bytes{0x06, 0x10, 0x04, 0x22, 0x00, 0x0C, 0x04, 0x15, 0x00, 0x00, 0x07, 0x00}), get);
    EXPECT_TRUE(eventually([&] { return server.count(0x0421) >= 1; })) << "the response is acknowledged";

    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.featureReturnCode = 0xF3; });
    try
    {
        connector->readFeature(3);
        FAIL();
    }
    catch (const lumora::access::InvalidTelegramException& e)
    {
        EXPECT_EQ(0x1016, e.code());
        EXPECT_EQ("Read feature failed (ConnState): Command impossible", e.message());
    }
    try
    {
        connector->writeFeature(8, {0x01});
        FAIL();
    }
    catch (const Poco::Exception& e)
    {
        EXPECT_EQ("Write feature failed (EnableFeatureInfo): Negative response: Command impossible", e.message());
    }
    EXPECT_TRUE(connector->isConnected()) << "a refused feature does not end the connection";
}

TEST_F(KnxNetIpConnectorTest, featureResponseForAnotherFeatureAndMissingResponse)
{
    connectUdp();
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.featureResponseId = 5; });
    try
    {
        connector->readFeature(4);
        FAIL();
    }
    catch (const lumora::access::InvalidTelegramException& e)
    {
        EXPECT_EQ("Unexpected Feature Response", e.message());
    }
    server.setHandler([](const Bytes& request, ScriptedKnxNetIpServer& s) {
        if (ScriptedKnxNetIpServer::serviceOf(request) != 0x0422)
            return false;
        s.sendToClient({0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, request[7], request[8], 0x00});
        return true; // acknowledged, never answered
    });
    try
    {
        connector->readFeature(4);
        FAIL();
    }
    catch (const lumora::access::TelegramTimeoutException& e)
    {
        EXPECT_EQ(0x1017, e.code());
        EXPECT_EQ("TUNNELLING_FEATURE_RESPONSE", e.message());
    }
}

TEST_F(KnxNetIpConnectorTest, layerChangeWhileConnectedReconnectsWithTheNewLayer)
{
    connectUdp();
    connector->setLayer(2);
    EXPECT_EQ(1u, server.count(0x0209));
    EXPECT_EQ(0x80, server.waitFor(0x0205, 2)[24]);
    EXPECT_TRUE(connector->isConnected());
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.connectStatus = 0x29; });
    EXPECT_THROW(connector->setLayer(4), lumora::access::TunnelingLayerException);
    EXPECT_EQ(2u, connector->getLayer()) << "the previous layer is back";
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(5); }));
}

// CRDs without a tunnel address: the exception says why, the reason the bytes
// could not be read included.
struct CrdCase
{
    const char* name;
    Bytes crd;
    std::string message;
};

void PrintTo(const CrdCase& row, std::ostream* out)
{
    *out << row.name;
}

class KnxNetIpConnectorCrdTest : public KnxNetIpConnectorTest, public ::testing::WithParamInterface<CrdCase>
{
};

TEST_P(KnxNetIpConnectorCrdTest, crdWithoutTunnelAddressGivesTheAddressException)
{
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.crd = GetParam().crd; });
    connectUdp();
    try
    {
        connector->getTunnelIndividualAddress();
        FAIL();
    }
    catch (const lumora::access::AccessPortException& e)
    {
        EXPECT_EQ(0x1000, e.code());
        EXPECT_EQ(GetParam().message, e.message());
    }
}

INSTANTIATE_TEST_SUITE_P(Crds, KnxNetIpConnectorCrdTest,
    ::testing::Values(CrdCase{"ManagementCrd", {0x02, 0x03},
                          "The tunnel individual address could not extract from the CRD: Exception: Invalid Buffer"},
        CrdCase{"ManagementCrdOfTunnelSize", {0x04, 0x03, 0x00, 0x00},
            "The tunnel individual address could not extract from the CRD"},
        CrdCase{"AddressCutAfterOneByte", {0x04, 0x04, 0x11},
            "The tunnel individual address could not extract from the CRD: Exception: Invalid Buffer"}),
    [](const ::testing::TestParamInfo<CrdCase>& info) { return std::string(info.param.name); });

TEST(DeviceConfigurationConnectorTest, managementConnectionEndsItselfWhenIdle)
{
    ScriptedKnxNetIpServer server;
    lumora::access::DeviceConfigurationConnector connector(true);
    ConnectorProbe probe(connector);
    connector.storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
    connector.open();
    const Bytes request = server.waitFor(0x0205);
    ASSERT_EQ(24u, request.size());
    EXPECT_EQ((Bytes{0x02, 0x03}), Bytes(request.end() - 2, request.end()));
    const Bytes propRead = {0xFC, 0x00, 0x00, 0x01, 0x35, 0x10, 0x01};
    connector.send(std::make_shared<KnxPacket>(propRead));
    const Bytes sent = server.waitFor(0x0310);
    EXPECT_EQ((Bytes{0x06, 0x10, 0x03, 0x10, 0x00, 0x11, 0x04, 0x15, 0x00, 0x00}), Bytes(sent.begin(), sent.begin() + 10));
    // One transmission in the first period: the end comes at the second tick.
    EXPECT_TRUE(eventually([&] { return probe.hasEvent(5); }, 15000));
    EXPECT_FALSE(connector.isConnected());
    EXPECT_EQ(1u, server.count(0x0209));
}

// A connection still open when its connector goes is closed by the
// destructor. A close that fails with an exception of any kind is logged
// there: one that left the destructor would end the program. Here a
// transmit observer throws a standard exception when the DISCONNECT_REQUEST
// goes out (the synchronous notification handler runs it on the closing
// thread).
struct DestroyedOpenCase
{
    std::string name;
    std::function<std::shared_ptr<lumora::access::KnxNetIpConnector>()> make;
    std::string logger;
    std::string logged;
};

void PrintTo(const DestroyedOpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxNetIpConnectorDestroyedOpenTest : public ::testing::TestWithParam<DestroyedOpenCase>
{
};

TEST_P(KnxNetIpConnectorDestroyedOpenTest, aFailedCloseOfAnyKindIsLogged)
{
    const DestroyedOpenCase& c = GetParam();
    LogCapture log(c.logger);
    ScriptedKnxNetIpServer server;
    std::shared_ptr<lumora::access::KnxNetIpConnector> connector = c.make();
    connector->setNotificationHandler(std::unique_ptr<lumora::connector::ConnectorNotificationHandler>(
        new lumora::connector::ConnectorNotificationHandler(*connector)));
    connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
    connector->open();
    ASSERT_TRUE(connector->isConnected());
    connector->getTxPacketSignal().connect([](lumora::connector::Packet::Ptr packet) {
        if (ScriptedKnxNetIpServer::serviceOf(packet->getBuffer()) == 0x0209)
            throw std::runtime_error("transmit observer failed");
    });
    connector.reset();
    EXPECT_EQ(1u, log.count(c.logged)) << ::testing::PrintToString(log.texts());
}

INSTANTIATE_TEST_SUITE_P(Connectors, KnxNetIpConnectorDestroyedOpenTest,
    ::testing::Values(
        DestroyedOpenCase{"Tunnelling",
            [] { return std::make_shared<TunnelingConnector>(); }, "lumora.access.TunnelingConnector",
            "Closing the tunnelling connection on destruction failed: transmit observer failed"},
        DestroyedOpenCase{"DeviceManagement",
            [] { return std::make_shared<lumora::access::DeviceConfigurationConnector>(false); },
            "lumora.access.DeviceConfigurationConnector",
            "Closing the device-management connection on destruction failed: transmit observer failed"}),
    [](const ::testing::TestParamInfo<DestroyedOpenCase>& info) { return info.param.name; });

// A heartbeat whose exchange fails ends the connection with terminate on the
// heartbeat timer's thread, and the connector's owner may let it go just
// then. Its destruction must wait for that callback before any part of the
// connector goes. Here the slot that the heartbeat's closing event reaches
// (the synchronous handler runs it on the timer's thread) holds the callback
// while the test thread destroys the connector: it waits until the owner's
// close has ended, then a while for the destruction to return (it must not),
// then looks whether the connector is still of its own class.
struct HeartbeatEndCase
{
    std::string name;
    std::function<std::shared_ptr<lumora::access::KnxNetIpConnector>()> make;
    std::function<bool(lumora::access::KnxNetIpConnector*)> isWhole;
};

void PrintTo(const HeartbeatEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class KnxNetIpConnectorHeartbeatEndTest : public ::testing::TestWithParam<HeartbeatEndCase>
{
};

TEST_P(KnxNetIpConnectorHeartbeatEndTest, destructionWaitsForTheHeartbeatEndingTheConnection)
{
    using lumora::access::KnxNetIpConnector;
    using lumora::test::Gate;
    const HeartbeatEndCase& c = GetParam();
    // Shared with the slot, which the heartbeat's thread may still call
    // while the test's frame unwinds.
    struct Record
    {
        Gate held;
        Gate ownerClosed;
        Gate destroyed;
        std::atomic<bool> holding{false};
        std::atomic<bool> sawOwnerClose{false};
        std::atomic<bool> destroyedWhileHeld{false};
        std::atomic<bool> wholeWhileHeld{false};
        std::atomic<bool> ended{false};
    };
    const auto record = std::make_shared<Record>();
    const std::thread::id owner = std::this_thread::get_id();

    ScriptedKnxNetIpServer server;
    std::shared_ptr<KnxNetIpConnector> connector = c.make();
    KnxNetIpConnector* const observed = connector.get();
    connector->setNotificationHandler(std::unique_ptr<lumora::connector::ConnectorNotificationHandler>(
        new lumora::connector::ConnectorNotificationHandler(*connector)));
    connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
    connector->open();
    ASSERT_TRUE(connector->isConnected());
    const std::function<bool(KnxNetIpConnector*)> isWhole = c.isWhole;
    connector->getEventSignal().connect([record, owner, observed, isWhole](unsigned long event) {
        if (std::this_thread::get_id() == owner)
        {
            if (event == KnxNetIpConnector::EVENT_CLOSED)
                record->ownerClosed.open();
            return;
        }
        if (event != KnxNetIpConnector::EVENT_CLOSING || record->holding.exchange(true))
            return;
        record->held.open();
        record->sawOwnerClose = record->ownerClosed.wait();
        record->destroyedWhileHeld = record->destroyed.wait(1000);
        record->wholeWhileHeld = isWhole(observed);
        record->ended = true;
    });
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.answerConnectionState = false; });
    ASSERT_TRUE(record->held.wait(15000)) << "the heartbeat did not end the connection";

    connector.reset();
    record->destroyed.open();
    EXPECT_TRUE(record->sawOwnerClose) << "the owner's close did not end while the heartbeat's callback ran";
    EXPECT_TRUE(record->ended) << "the destruction returned before the heartbeat's callback had ended";
    EXPECT_FALSE(record->destroyedWhileHeld) << "the destruction returned while the heartbeat's callback ran";
    EXPECT_TRUE(record->wholeWhileHeld) << "the connector's own part went while the heartbeat's callback ran";
}

INSTANTIATE_TEST_SUITE_P(Connectors, KnxNetIpConnectorHeartbeatEndTest,
    ::testing::Values(
        HeartbeatEndCase{"Tunnelling", [] { return std::make_shared<TunnelingConnector>(); },
            [](lumora::access::KnxNetIpConnector* c) { return dynamic_cast<TunnelingConnector*>(c) != nullptr; }},
        HeartbeatEndCase{"DeviceManagement",
            [] { return std::make_shared<lumora::access::DeviceConfigurationConnector>(false); },
            [](lumora::access::KnxNetIpConnector* c) {
                return dynamic_cast<lumora::access::DeviceConfigurationConnector*>(c) != nullptr;
            }}),
    [](const ::testing::TestParamInfo<HeartbeatEndCase>& info) { return info.param.name; });

TEST(DeviceConfigurationConnectorTest, refusedManagementConnectionSaysItIsAlreadyOpen)
{
    ScriptedKnxNetIpServer server;
    server.configure([](ScriptedKnxNetIpServer::Settings& s) { s.connectStatus = 0x24; });
    lumora::access::DeviceConfigurationConnector connector(false);
    connector.storeConnectionParameters("127.0.0.1", "127.0.0.1", server.udpPort(), 1, false);
    EXPECT_THROW(connector.open(), lumora::access::DeviceManagementAlreadyOpenException);
}

TEST_F(KnxNetIpConnectorTest, tcpFrameShorterThanItsHeaderClosesTheConnection)
{
    connectTcp();
    probe->clear();
    server.sendToClient({0x06, 0x10, 0x04, 0x20, 0x00, 0x03, 0x04, 0x15, 0x00, 0x00}, true);
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(5); })) << "a framing error ends the connection";
    EXPECT_TRUE(eventually([&] { return probe->hasEvent(4); }));
    EXPECT_EQ(0u, probe->countReceived(0x29));
}

// End of stream is the server closing the connection: it ends at once with
// the events of a lost connection, instead of a readable socket being polled
// until the heartbeat rule gives up a minute later.
TEST_F(KnxNetIpConnectorTest, tcpEndOfStreamEndsTheConnectionAtOnce)
{
    connectTcp();
    probe->clear();
    server.closeTcpConnection();
    ASSERT_TRUE(eventually([&] { return probe->hasEvent(4); })) << "the connection did not end";
    EXPECT_EQ((std::vector<unsigned long>{5, 4}), probe->events()) << "terminated, then closed";
    EXPECT_FALSE(connector->isConnected());
    EXPECT_TRUE(connector->isOpen());

    connector->send(std::make_shared<KnxPacket>(GROUP_WRITE_REQ));
    EXPECT_TRUE(connector->isConnected()) << "the next send connects again";
    EXPECT_EQ(2u, server.count(0x0205));
}

TEST_F(KnxNetIpConnectorTest, malformedServerRequestsAreLoggedAndIgnored)
{
    connectUdp();
    LogCapture& tunnel = tunnelLog;
    LogCapture& connection = connectionLog;
    server.sendToClient({0x06, 0x10, 0x04, 0x20, 0x00, 0x08, 0x04, 0x15}); // ends inside the connection header
    EXPECT_TRUE(tunnel.waitFor("Rcvd invalid Tunneling Request 06 10 04 20 00 08 04 15", 3000));
    server.sendToClient({0x06, 0x10, 0x02, 0x09, 0x00, 0x08, 0x15, 0x00}); // no control endpoint
    EXPECT_TRUE(connection.waitFor("Received invalid disconnect request", 3000));
    server.sendToClient({0x06, 0x20, 0x04, 0x20, 0x00, 0x08});
    EXPECT_TRUE(connection.waitFor("Invalid KNXnet/IP header 06 20 04 20 00 08", 3000));
    server.sendToClient({0x06, 0x10, 0x05, 0x30, 0x00, 0x06});
    EXPECT_TRUE(connection.waitFor("Received unexpected frame 1328", 3000));
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(0u, server.count(0x0421));
}

namespace {

/// A KNXnet/IP server over TCP that answers one client's CONNECT_REQUEST and
/// first CONNECTIONSTATE_REQUEST and then reads nothing more, like a server
/// that hangs: what the client sends piles up in the stream (a small receive
/// buffer keeps it short). The test then reads what the stream held.
class StalledTcpServer
{
public:
    StalledTcpServer()
    {
        _listener.bind(Poco::Net::SocketAddress("127.0.0.1", 0), true);
        _listener.setReceiveBufferSize(4096);
        _listener.listen(1);
        _thread = std::thread([this] { serve(); });
    }
    ~StalledTcpServer()
    {
        if (_thread.joinable())
            _thread.join();
        _connection.close();
    }
    StalledTcpServer(const StalledTcpServer&) = delete;
    StalledTcpServer& operator=(const StalledTcpServer&) = delete;

    uint16_t port() const { return _listener.address().port(); }
    /// Waits (bounded) until the server stopped reading.
    bool stalled() { return eventually([&] { return _stalled.load(); }); }

    /// Reads the stream from where the server stopped: until its end, or
    /// until nothing came for idleMs. Whether the stream ended.
    bool drain(Bytes& bytes, int idleMs)
    {
        if (_thread.joinable())
            _thread.join();
        _connection.setReceiveTimeout(Poco::Timespan(static_cast<long>(idleMs) * 1000));
        uint8_t buffer[65536];
        // Bounded by the bytes a stream can hold: each read brings some or ends.
        for (;;)
        {
            try
            {
                const int count = _connection.receiveBytes(buffer, sizeof(buffer));
                if (count <= 0)
                    return true;
                bytes.insert(bytes.end(), buffer, buffer + count);
            }
            catch (const Poco::TimeoutException&)
            {
                return false;
            }
            catch (const Poco::Net::ConnectionResetException&)
            {
                return true;
            }
        }
    }

private:
    void serve()
    {
        try
        {
            if (!_listener.poll(Poco::Timespan(10, 0), Poco::Net::Socket::SELECT_READ))
                return;
            _connection = _listener.acceptConnection();
            _connection.setReceiveTimeout(Poco::Timespan(10, 0));
            for (;;)
            {
                Bytes frame(6);
                if (!readAll(frame.data(), 6))
                    return;
                frame.resize(static_cast<std::size_t>(frame[4] << 8 | frame[5]));
                if (frame.size() < 6 || !readAll(frame.data() + 6, frame.size() - 6))
                    return;
                const uint16_t service = ScriptedKnxNetIpServer::serviceOf(frame);
                if (service == 0x0205)
                    send({0x06, 0x10, 0x02, 0x06, 0x00, 0x14, 0x15, 0x00, 0x08, 0x02, 0, 0, 0, 0, 0, 0, 0x04, 0x04,
                        0x11, 0xF0});
                if (service == 0x0207)
                {
                    send({0x06, 0x10, 0x02, 0x08, 0x00, 0x08, 0x15, 0x00});
                    _stalled = true;
                    return;
                }
            }
        }
        catch (const Poco::Exception&)
        {
            // The test's checks tell what did not happen.
        }
    }

    bool readAll(uint8_t* to, std::size_t count)
    {
        while (count > 0)
        {
            const int n = _connection.receiveBytes(to, static_cast<int>(count));
            if (n <= 0)
                return false;
            to += n;
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

    void send(const Bytes& frame) { _connection.sendBytes(frame.data(), static_cast<int>(frame.size())); }

    Poco::Net::ServerSocket _listener;
    Poco::Net::StreamSocket _connection;
    std::atomic<bool> _stalled{false};
    std::thread _thread;
};

} // namespace

// A server that stops reading: the tunnelled telegrams fill the stream until
// a send runs into its time-out and leaves part of a frame in it. Nothing
// written behind that part could be read as a frame, so the connection ends:
// the stream is closed, the connector reports the end (terminated, closed)
// and is no longer connected, and the DISCONNECT that the failed send leads to
// is not tried on the dead stream again and again.
TEST(KnxNetIpConnectorStalledServerTest, aSendTimeOutEndsTheTcpConnection)
{
    LogCapture transportLog("lumora.access.KnxNetIpTransportLayer");
    StalledTcpServer server;
    auto connector = std::make_shared<TunnelingConnector>();
    ConnectorProbe probe(*connector);
    connector->storeConnectionParameters("127.0.0.1", "127.0.0.1", server.port(), 2, false);
    connector->open();
    ASSERT_TRUE(server.stalled());
    ASSERT_TRUE(eventually([&] { return probe.hasEvent(6); }));
    probe.clear();

    Bytes cemi(60000, 0x00);
    std::copy(GROUP_WRITE_REQ.begin(), GROUP_WRITE_REQ.end(), cemi.begin());
    std::string failure = "every send went out";
    // Bounded: far more bytes than any stream holds.
    for (int i = 0; i < 1000 && failure == "every send went out"; ++i)
    {
        try
        {
            connector->send(std::make_shared<KnxPacket>(cemi));
        }
        catch (const Poco::TimeoutException& e)
        {
            failure = e.message();
        }
        catch (const Poco::Exception& e)
        {
            failure = e.displayText();
        }
    }
    ASSERT_EQ("The KNXnet/IP server took no data for 2000 ms", failure);

    Bytes stream;
    EXPECT_TRUE(server.drain(stream, 3000)) << "the stream stayed open behind the part of a frame";
    const std::size_t frameSize = 6 + 4 + cemi.size();
    std::size_t whole = 0;
    while (stream.size() - whole * frameSize >= frameSize)
    {
        const Bytes frame(stream.begin() + static_cast<long>(whole * frameSize),
            stream.begin() + static_cast<long>((whole + 1) * frameSize));
        ASSERT_EQ(0x0420, ScriptedKnxNetIpServer::serviceOf(frame)) << "frame " << whole;
        ASSERT_EQ(frameSize, static_cast<std::size_t>(frame[4] << 8 | frame[5])) << "frame " << whole;
        ++whole;
    }
    EXPECT_GT(whole, 0u);
    EXPECT_LT(stream.size() - whole * frameSize, frameSize) << "after the frame the time-out cut, nothing";

    EXPECT_TRUE(eventually([&] { return probe.hasEvent(5) && probe.hasEvent(4); })) << "the end was not reported";
    const std::vector<unsigned long> events = probe.events();
    EXPECT_LT(std::find(events.begin(), events.end(), 5), std::find(events.begin(), events.end(), 4))
        << "terminated, then closed";
    EXPECT_FALSE(connector->isConnected());
    EXPECT_EQ(0u, transportLog.count("sendAndWait, (Retries")) << ::testing::PrintToString(transportLog.texts());
}

namespace {

/// CPU time of the whole process (every thread), in seconds.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The scripted server on the split peer's routed address, which the test
/// can silence: from then on SYNs to it vanish, as behind a firewall.
class KnxNetIpConnectorUnreachableTest : public lumora::test::NetnsTest
{
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        peer = splitPeer(true);
        if (IsSkipped() || HasFatalFailure())
            return;
        peer->runInside(
            [&] { server.reset(new ScriptedKnxNetIpServer(lumora::test::NetworkNamespace::ROUTED_PEER_ADDRESS)); });
    }

    void TearDown() override
    {
        connector.reset();
        if (peer)
            peer->runInside([&] { server.reset(); });
        peer.reset();
        NetnsTest::TearDown();
    }

    std::unique_ptr<lumora::test::NetworkNamespace> peer;
    std::unique_ptr<ScriptedKnxNetIpServer> server;
    std::shared_ptr<TunnelingConnector> connector = std::make_shared<TunnelingConnector>();
};

} // namespace

// The server ended the tunnel and then went out of reach: the reconnect's TCP
// connect gives up after the connect time-out instead of the system's minutes,
// and the receive thread, still up from the first connection, waits for the
// new socket instead of polling for it without pause.
TEST_F(KnxNetIpConnectorUnreachableTest, tcpReconnectToASilentServerFailsSoonWithoutSpinning)
{
    ConnectorProbe probe(*connector);
    connector->storeConnectionParameters(lumora::test::NetworkNamespace::SERVER_ADDRESS, server->address(),
        server->tcpPort(), 2, false);
    connector->open();
    ASSERT_TRUE(connector->isConnected());
    server->sendDisconnectRequest();
    ASSERT_TRUE(eventually([&] { return probe.hasEvent(4); }));
    ASSERT_FALSE(connector->isConnected());
    peer->silenceRoutedAddress();

    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    EXPECT_THROW(connector->open(), Poco::Exception);
    const double cpu = processCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    // Generous bounds, checks of "gives up" and "does not spin", not timings:
    // the system's own connect time-out is about two minutes. A thread that
    // spins meanwhile gets what share of a core a busy machine leaves it (a
    // fifth and more where others build in parallel); threads that wait take
    // next to nothing.
    EXPECT_LT(wall, 10.0 * TunnelingConnector::CONNECT_TIMEOUT_MS / 1000.0);
    EXPECT_LT(cpu, 0.1 * wall) << "CPU " << cpu << " s over " << wall << " s";
    EXPECT_FALSE(connector->isConnected());
}
