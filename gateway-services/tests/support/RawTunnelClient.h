#ifndef Ravo2_Tests_Support_RawTunnelClient_INCLUDED
#define Ravo2_Tests_Support_RawTunnelClient_INCLUDED

#include "support/Eventually.h"
#include "support/GatewaySimulator.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/SocketAddress.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ravo2 {
namespace test {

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

    /// What the server sent this client for one of its requests.
    struct Exchange
    {
        /// Anything that came before the acknowledgement of the request.
        std::vector<Bytes> before;
        /// The TUNNELLING_ACK (empty when none came in time).
        Bytes acknowledgement;
        /// The datagram after it: the request's confirmation.
        Bytes confirmation;
    };

    /// Sends a group write as the client's first request (number 0) and
    /// reads what the server sends back up to its confirmation.
    Exchange firstGroupWrite()
    {
        sendGroupWrite(0);
        Exchange exchange;
        Bytes datagram = next();
        for (; !datagram.empty() && !(datagram[2] == 0x04 && datagram[3] == 0x21); datagram = next())
            exchange.before.push_back(datagram);
        exchange.acknowledgement = datagram;
        exchange.confirmation = next();
        return exchange;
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

} // namespace test
} // namespace ravo2

#endif
