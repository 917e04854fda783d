// The simulated gateway's tunnel at knxd, inside a network namespace made by
// the test: what its leaving does to the client that holds its channel
// after knxd restarted.

#include "support/TunnelGateway.h"

#include "support/KnxdServer.h"
#include "support/TunnelledTestPort.h"

#include <Poco/Exception.h>
#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <gtest/gtest.h>

#include <memory>

namespace ravo2 {
namespace test {
namespace {

class TunnelGatewayTest : public lumora::test::KnxdTest
{
protected:
    /// The status knxd gives a CONNECTIONSTATE_REQUEST for channel (0: it
    /// holds the channel, 0x21: it knows none); -1 without an answer.
    int connectionState(uint8_t channel)
    {
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress::IPv4);
        socket.connect(Poco::Net::SocketAddress(knxd().serverAddress(), knxd().port()));
        socket.setReceiveTimeout(Poco::Timespan(2, 0));
        // Route-back endpoint: the answer comes to this socket.
        const uint8_t request[] = {0x06, 0x10, 0x02, 0x07, 0x00, 0x10, channel, 0x00, 0x08, 0x01, 0, 0, 0, 0, 0, 0};
        socket.sendBytes(request, sizeof request);
        uint8_t answer[64];
        int received = 0;
        try
        {
            received = socket.receiveBytes(answer, sizeof answer);
        }
        catch (const Poco::TimeoutException&)
        {
            return -1;
        }
        return received >= 8 && answer[2] == 0x02 && answer[3] == 0x08 && answer[6] == channel ? answer[7] : -1;
    }
};

// knxd restarted at once, and another client joined it first: it holds the
// gateway's old channel now. The gateway leaves its tunnel and is let go.
TEST_F(TunnelGatewayTest, leavingAfterARestartLeavesTheChannelsNewHolderConnected)
{
    auto gateway = std::make_unique<TunnelGateway>(knxd().serverAddress(), knxd().port());
    const uint8_t channel = gateway->channel();
    _knxd.reset();
    _knxd.reset(new lumora::test::KnxdServer(netns()));
    TunnelledTestPort other(knxd().serverAddress(), knxd().port());
    ASSERT_EQ(0, connectionState(channel)) << "the other client holds the channel";

    gateway->abandon();
    gateway.reset();
    EXPECT_EQ(0, connectionState(channel)) << "the other client's tunnel was ended";
}

} // namespace
} // namespace test
} // namespace ravo2
