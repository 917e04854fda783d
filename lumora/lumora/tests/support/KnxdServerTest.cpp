// The knxd fixture itself: the namespace is isolated, knxd serves a tunnel in
// it, knxtool telegrams reach that tunnel, and stop ends knxd by its PID.
// Raw datagrams on purpose, so that a fault here is the fixture's, not the
// client's.

#include "support/KnxdServer.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include <signal.h>

using lumora::test::KnxdTest;
using lumora::test::NetnsTest;
using lumora::test::NetworkNamespace;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes receiveDatagram(Poco::Net::DatagramSocket& socket, int timeoutMs)
{
    // Timespan takes seconds and microseconds, so 2000 ms is passed as 0 and 2000000. When the
    // time runs out, receiveFrom throws Poco::TimeoutException; silence does not give an empty
    // result.
    socket.setReceiveTimeout(Poco::Timespan(0, timeoutMs * 1000));
    Bytes buffer(512);
    Poco::Net::SocketAddress sender;
    int n = socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

/// Receives until a datagram of the service type arrives (bounded).
Bytes receiveService(Poco::Net::DatagramSocket& socket, uint16_t serviceType)
{
    // Datagrams of other services are read and dropped, so calls must follow the order in which
    // the answers arrive. Twenty strays give an empty result, while silence ends the wait earlier
    // through the timeout exception.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        Bytes datagram = receiveDatagram(socket, 2000);
        // Six bytes are the full KNXnet/IP header, with the service type big endian in bytes 2 and
        // 3: 02 06 is 0x0206.
        if (datagram.size() >= 6 && ((datagram[2] << 8) | datagram[3]) == serviceType)
            return datagram;
    }
    return {};
}

// Builds the 8-byte endpoint structure: its length, protocol code 1 for UDP over IPv4, four
// address octets and the port big endian, so port 3671 ends it with 0E 57. It takes IPv4 addresses
// only.
Bytes hpai(const Poco::Net::SocketAddress& local)
{
    Bytes bytes = {0x08, 0x01};
    // The host address must outlive the pointer into its bytes.
    const Poco::Net::IPAddress host = local.host();
    const auto* address = static_cast<const uint8_t*>(host.addr());
    bytes.insert(bytes.end(), address, address + 4);
    bytes.push_back(static_cast<uint8_t>(local.port() >> 8));
    bytes.push_back(static_cast<uint8_t>(local.port()));
    return bytes;
}

} // namespace

TEST_F(NetnsTest, namespaceHoldsOnlyLoopbackAndTheVethPair)
{
    std::string output;
    // With -o, ip prints one line per link, which is what makes counting newlines below a count of
    // links.
    ASSERT_EQ(0, netns().run({"ip", "-o", "link", "show"}, 5000, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("lo:"));
    EXPECT_NE(std::string::npos, output.find("knx0@knx1"));
    EXPECT_NE(std::string::npos, output.find("knx1@knx0"));
    // Exactly three links: nothing of the machine's own interfaces.
    EXPECT_EQ(3, std::count(output.begin(), output.end(), '\n')) << output;

    // The bind succeeds only if this thread's namespace owns the address; port 0 lets the system
    // choose a free one.
    Poco::Net::DatagramSocket inside(Poco::Net::SocketAddress(NetworkNamespace::SERVER_ADDRESS, 0));
    EXPECT_NE(0, inside.address().port());
}

TEST_F(NetnsTest, threadsOutsideTheNamespaceDoNotSeeItsAddresses)
{
    // Starts as true so that only a refused bind can make the test pass.
    bool boundOutside = true;
    _inside.reset(); // this thread back outside for the check
    try
    {
        Poco::Net::DatagramSocket outside(Poco::Net::SocketAddress(NetworkNamespace::PEER_ADDRESS, 0));
    }
    catch (const Poco::Net::NetException&)
    {
        boundOutside = false;
    }
    // Entered again before the result is checked, so the thread is back inside whether the check
    // passes or fails.
    _inside = netns().enter();
    EXPECT_FALSE(boundOutside);
    bool boundInside = false;
    // The control for the bind above: if the address could not be bound inside either, the refusal
    // outside would prove nothing.
    netns().runInside([&] {
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress(NetworkNamespace::PEER_ADDRESS, 0));
        boundInside = true;
    });
    EXPECT_TRUE(boundInside);
}

TEST_F(KnxdTest, tunnelGetsClientAddressAndGroupTelegramFromKnxtool)
{
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress(NetworkNamespace::SERVER_ADDRESS, 0));
    const Poco::Net::SocketAddress server(knxd().serverAddress(), knxd().port());
    // The total length 0x1A is 26: 6 header bytes, the control and data endpoints of 8 each, and 4
    // bytes that ask for a link layer tunnel.
    Bytes connect = {0x06, 0x10, 0x02, 0x05, 0x00, 0x1A};
    Bytes endpoint = hpai(socket.address());
    connect.insert(connect.end(), endpoint.begin(), endpoint.end());
    connect.insert(connect.end(), endpoint.begin(), endpoint.end());
    connect.insert(connect.end(), {0x04, 0x04, 0x02, 0x00});
    socket.sendTo(connect.data(), static_cast<int>(connect.size()), server);

    Bytes response = receiveService(socket, 0x0206);
    ASSERT_EQ(20u, response.size());
    EXPECT_EQ(0x00, response[7]) << "status";
    const uint8_t channel = response[6];
    // The block starts at 16, after 6 header bytes, channel, status and an 8-byte endpoint. 0x11F0
    // is 1.1.240, the first address of the default client range.
    EXPECT_EQ((Bytes{0x04, 0x04, 0x11, 0xF0}), Bytes(response.begin() + 16, response.end())) << "CRD 1.1.240";

    knxd().groupSwrite("1/2/3", 1);
    Bytes request = receiveService(socket, 0x0420);
    // Ten bytes are the header and the 4-byte connection header, with the channel at 7 and the
    // sequence counter at 8. The cEMI frame starts at 10 and needs 9 bytes up to its length octet.
    ASSERT_GE(request.size(), 10u + 9u);
    EXPECT_EQ(channel, request[7]);
    EXPECT_EQ(0x29, request[10]) << "L_Data.ind";
    // The acknowledgement must repeat the request's channel and sequence counter; a tunnelling
    // server resends an unacknowledged request and then drops the connection.
    Bytes ack = {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, channel, request[8], 0x00};
    socket.sendTo(ack.data(), static_cast<int>(ack.size()), server);

    Bytes disconnect = {0x06, 0x10, 0x02, 0x09, 0x00, 0x10, channel, 0x00};
    disconnect.insert(disconnect.end(), endpoint.begin(), endpoint.end());
    socket.sendTo(disconnect.data(), static_cast<int>(disconnect.size()), server);
    // Eight bytes are the header, the channel and a status.
    EXPECT_EQ(8u, receiveService(socket, 0x020A).size());
}

TEST_F(KnxdTest, stopEndsKnxdByItsPid)
{
    const pid_t pid = knxd().pid();
    // Fatal, because kill with PID 0 would address the test's own process group and the next check
    // would mean nothing.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(0, ::kill(pid, 0));
    knxd().stop();
    EXPECT_FALSE(knxd().isRunning());
    // Signal 0 only asks whether the PID exists. A zombie still has one, so this passes only if
    // stop has also reaped the child.
    EXPECT_NE(0, ::kill(pid, 0)) << "knxd still runs";
}
