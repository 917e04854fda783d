// The watch that tells the simulated gateway what became of its tunnel at
// knxd, inside a network namespace made by the test: knxd kept, ended, or
// restarted at once (the quickest restart there is), with or without a
// client that joined the new server first and so took the tunnel's channel,
// before or after the watch's first check of the tunnel; and what the
// client that took the channel receives of the watch.

#include "support/ServerWatch.h"

#include "support/KnxdServer.h"
#include "support/RawTunnelClient.h"
#include "support/TunnelGateway.h"
#include "support/TunnelledTestPort.h"

#include "support/Eventually.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SocketAddress.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ravo2 {
namespace test {
namespace {

struct WatchCase
{
    const char* name;
    /// The server's sockets were noted while it had not bound its port yet
    /// (it binds just before the tunnel connects).
    bool notedBeforeTheServerBound;
    bool checkedBefore;
    bool serverEnds;
    bool serverStartsAgain;
    bool anotherClientJoins;
    ServerWatch::Verdict verdict;
};

void PrintTo(const WatchCase& watchCase, std::ostream* os)
{
    *os << watchCase.name;
}

class ServerWatchTest : public lumora::test::KnxdTest, public ::testing::WithParamInterface<WatchCase>
{
};

TEST_P(ServerWatchTest, tellsWhatBecameOfTheTunnel)
{
    const WatchCase& watchCase = GetParam();
    if (watchCase.notedBeforeTheServerBound)
        _knxd.reset();
    ServerWatch watch(lumora::test::NetworkNamespace::SERVER_ADDRESS, lumora::test::KnxdServer::Options().port);
    const ServerWatch::Sockets noted = watch.serverSockets();
    if (watchCase.notedBeforeTheServerBound)
    {
        ASSERT_TRUE(noted.empty());
        _knxd.reset(new lumora::test::KnxdServer(netns()));
    }
    TunnelGateway gateway(knxd().serverAddress(), knxd().port());
    const ServerWatch::Sockets joined = watch.joinedServer(noted);
    ASSERT_FALSE(joined.empty()) << "knxd's socket in the namespace's UDP table";
    if (watchCase.checkedBefore)
    {
        ASSERT_EQ(ServerWatch::TUNNEL_HELD, watch.check(joined)) << "the tunnel just made";
    }

    if (watchCase.serverEnds)
        _knxd.reset();
    if (watchCase.serverStartsAgain)
        _knxd.reset(new lumora::test::KnxdServer(netns()));
    std::unique_ptr<TunnelledTestPort> other;
    if (watchCase.anotherClientJoins)
    {
        other.reset(new TunnelledTestPort(knxd().serverAddress(), knxd().port()));
        ASSERT_EQ(gateway.address(), other->address()) << "the new server hands out the gateway's address again";
    }

    EXPECT_EQ(watchCase.verdict, watch.check(joined));
    if (watchCase.serverEnds)
        gateway.abandon();  // a goodbye would end the other client's tunnel
}

INSTANTIATE_TEST_SUITE_P(Server, ServerWatchTest,
    ::testing::Values(WatchCase{"keepsTheTunnel", false, true, false, false, false, ServerWatch::TUNNEL_HELD},
        WatchCase{"ended", false, true, true, false, false, ServerWatch::SERVER_GONE},
        WatchCase{"restartedAndGaveTheChannelToAnotherClient", false, true, true, true, true, ServerWatch::TUNNEL_LOST},
        WatchCase{"restartedBeforeTheFirstCheckAndGaveTheChannelToAnotherClient", false, false, true, true, true,
            ServerWatch::TUNNEL_LOST},
        WatchCase{"restartedWithoutTheChannel", false, true, true, true, false, ServerWatch::TUNNEL_LOST},
        WatchCase{"boundAfterTheNotingThenRestartedAndGaveTheChannelToAnotherClient", true, false, true, true, true,
            ServerWatch::TUNNEL_LOST}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

class ServerWatchChannelTest : public lumora::test::KnxdTest
{
};

// knxd restarted at once and another client took the tunnel's channel; the
// watch checks the tunnel a few times. The client then sends its first
// request: before its acknowledgement, which knxd sends after anything it
// sent the client earlier, nothing reached it, and its request went onto
// the bus (knxd confirms it) rather than being taken for a repetition.
TEST_F(ServerWatchChannelTest, sendsNothingThatReachesTheChannelsNewHolder)
{
    ServerWatch watch(knxd().serverAddress(), knxd().port());
    const ServerWatch::Sockets joined = watch.serverSockets();
    TunnelGateway gateway(knxd().serverAddress(), knxd().port());
    const uint8_t channel = gateway.channel();
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    RawTunnelClient other(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(channel, other.channel()) << "the new server hands out the gateway's channel again";

    for (int check = 0; check < 3; ++check)
        EXPECT_EQ(ServerWatch::TUNNEL_LOST, watch.check(joined));
    const RawTunnelClient::Exchange exchange = other.firstGroupWrite();
    gateway.abandon();
    EXPECT_EQ(std::vector<Bytes>{}, exchange.before) << "datagrams before the acknowledgement of the client's request";
    const Bytes& datagram = exchange.acknowledgement;
    ASSERT_EQ(10u, datagram.size()) << "no acknowledgement";
    EXPECT_EQ((Bytes{0x04, channel, 0x00, 0x00}), Bytes(datagram.begin() + 6, datagram.end()));
    const Bytes& confirmation = exchange.confirmation;
    ASSERT_GE(confirmation.size(), 11u) << "no confirmation of the client's request";
    EXPECT_EQ(0x2E, confirmation[10]) << "L_Data.con";
}

} // namespace
} // namespace test
} // namespace ravo2
