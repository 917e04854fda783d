#ifndef Lumora_Access_UdpSocketLayer_INCLUDED
#define Lumora_Access_UdpSocketLayer_INCLUDED

#include "access/ip/tunneling/details/KnxNetIpSocketLayer.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <atomic>

namespace lumora {
namespace access {

/// The socket layer over UDP: a datagram socket bound to the local interface
/// (system-chosen port), every datagram addressed to the server's control
/// endpoint. Only datagrams from the server's control endpoint and, once the
/// connector knows it, its data endpoint are accepted; others are dropped
/// with a debug message, so that no other host can inject frames.
class UdpSocketLayer : public KnxNetIpSocketLayer
{
public:
    UdpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress, const std::string& remoteAddress,
        uint16_t remotePort);
    ~UdpSocketLayer() override;

    /// The server's data endpoint from its CONNECT_RESPONSE (0.0.0.0:0, the
    /// NAT form, adds nothing: the server then answers from its control
    /// endpoint). Any thread.
    void setDataEndpoint(const std::string& address, uint16_t port);

protected:
    void openImpl() override;
    void sendImpl(const Bytes& bytes) override;
    bool receivePacketsImpl(std::vector<connector::Packet::Ptr>& packets) override;
    Poco::Net::Socket& socket() override { return _socket; }

private:
    bool isFromServer(const Poco::Net::SocketAddress& sender) const;

    Poco::Net::DatagramSocket _socket;
    Poco::Net::SocketAddress _controlEndpoint;
    /// IPv4 address (host order) and port of the data endpoint, 0 when unknown.
    std::atomic<uint64_t> _dataEndpoint;
};

} // namespace access
} // namespace lumora

#endif
