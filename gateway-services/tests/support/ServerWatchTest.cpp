// The watch that tells the simulated gateway what became of its tunnel at
// knxd, inside a network namespace made by the test: knxd kept, ended, or
// restarted at once (the quickest restart there is), with or without a
// client that joined the new server first and so took the tunnel's channel,
// before or after the watch's first check of the tunnel; and what the
// client that took the channel receives of the watch.

#include "support/ServerWatch.h"

#include "support/KnxdServer.h"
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
    ServerWatch watch(knxd().serverAddress(), knxd().port());
    const ServerWatch::Sockets joined = watch.serverSockets();
    ASSERT_FALSE(joined.empty()) << "knxd's socket in the namespace's UDP table";
    TunnelGateway gateway(knxd().serverAddress(), knxd().port());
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
    ::testing::Values(WatchCase{"keepsTheTunnel", true, false, false, false, ServerWatch::TUNNEL_HELD},
        WatchCase{"ended", true, true, false, false, ServerWatch::SERVER_GONE},
        WatchCase{"restartedAndGaveTheChannelToAnotherClient", true, true, true, true, ServerWatch::TUNNEL_LOST},
        WatchCase{"restartedBeforeTheFirstCheckAndGaveTheChannelToAnotherClient", false, true, true, true,
            ServerWatch::TUNNEL_LOST},
        WatchCase{"restartedWithoutTheChannel", true, true, true, false, ServerWatch::TUNNEL_LOST}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

/// A tunnel client written out datagram by datagram, so that the test sees
/// everything the server sends to it: connects (link layer) from its one
/// socket, which is both its control and its data endpoint.
class RawTunnelClient
{
public:
    RawTunnelClient(const std::string& server, uint16_t port) : _socket(Poco::Net::SocketAddress::IPv4)
    {
        _socket.bind(Poco::Net::SocketAddress(server, 0));
        _socket.connect(Poco::Net::SocketAddress(server, port));
        const Bytes endpoint = hpai();
        Bytes request = {0x06, 0x10, 0x02, 0x05, 0x00, 0x1A};
        request.insert(request.end(), endpoint.begin(), endpoint.end());
        request.insert(request.end(), endpoint.begin(), endpoint.end());
        request.insert(request.end(), {0x04, 0x04, 0x02, 0x00});
        _socket.sendBytes(request.data(), static_cast<int>(request.size()));
        const Bytes response = next();
        if (response.size() < 20 || response[2] != 0x02 || response[3] != 0x06 || response[7] != 0)
            throw std::runtime_error("knxd refused the tunnel");
        _channel = response[6];
    }

    uint8_t channel() const { return _channel; }

    /// Sends an L_Data.req of a group write as TUNNELLING_REQUEST number
    /// sequence.
    void sendGroupWrite(uint8_t sequence)
    {
        const uint8_t request[] = {0x06, 0x10, 0x04, 0x20, 0x00, 0x15, 0x04, _channel, sequence, 0x00,
            0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, 0x0A, 0x03, 0x01, 0x00, 0x81};
        _socket.sendBytes(request, sizeof request);
    }

    /// The next datagram from the server; empty when none came in time.
    Bytes next()
    {
        if (!_socket.poll(Poco::Timespan(lumora::test::EVENTUALLY_WAIT_MS * 1000L), Poco::Net::Socket::SELECT_READ))
            return {};
        Bytes datagram(512);
        const int received = _socket.receiveBytes(datagram.data(), static_cast<int>(datagram.size()));
        datagram.resize(static_cast<std::size_t>(received));
        return datagram;
    }

private:
    Bytes hpai() const
    {
        const Poco::Net::SocketAddress local = _socket.address();
        const Poco::Net::IPAddress host = local.host();
        const auto* ip = static_cast<const uint8_t*>(host.addr());
        return {0x08, 0x01, ip[0], ip[1], ip[2], ip[3], static_cast<uint8_t>(local.port() >> 8),
            static_cast<uint8_t>(local.port())};
    }

    Poco::Net::DatagramSocket _socket;
    uint8_t _channel = 0;
};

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
    other.sendGroupWrite(0);
    std::vector<Bytes> before;
    Bytes datagram = other.next();
    for (; !datagram.empty() && !(datagram[2] == 0x04 && datagram[3] == 0x21); datagram = other.next())
        before.push_back(datagram);
    gateway.abandon();
    EXPECT_EQ(std::vector<Bytes>{}, before) << "datagrams before the acknowledgement of the client's request";
    ASSERT_EQ(10u, datagram.size()) << "no acknowledgement";
    EXPECT_EQ((Bytes{0x04, channel, 0x00, 0x00}), Bytes(datagram.begin() + 6, datagram.end()));
    const Bytes confirmation = other.next();
    ASSERT_GE(confirmation.size(), 11u) << "no confirmation of the client's request";
    EXPECT_EQ(0x2E, confirmation[10]) << "L_Data.con";
}

} // namespace
} // namespace test
} // namespace ravo2
