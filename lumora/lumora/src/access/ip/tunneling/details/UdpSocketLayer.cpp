/*
 * Carries KNXnet/IP frames over UDP, one datagram per frame, and filters what comes in by its
 * sender. Sender and known endpoints are compared as single 64-bit keys. The data endpoint is set
 * from outside while the receive thread reads it, hence the atomic.
 */
#include "access/ip/tunneling/details/UdpSocketLayer.h"

#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "knxnetip-formats/Ipv4Address.h"

#include <Poco/Format.h>

namespace lumora {
namespace access {

namespace {

uint64_t endpointKey(const Poco::Net::SocketAddress& address)
{
    const Ipv4Address ip(static_cast<const uint8_t*>(address.host().addr()), 4);
    return (static_cast<uint64_t>(ip.toUInt32()) << 16) | address.port();
}

} // namespace

UdpSocketLayer::UdpSocketLayer(KnxNetIpConnector* connector, const std::string& localAddress,
    const std::string& remoteAddress, uint16_t remotePort) :
    KnxNetIpSocketLayer(connector, localAddress, remoteAddress, remotePort),
    _socket(Poco::Net::SocketAddress::IPv4),
    _controlEndpoint(remoteAddress, remotePort),
    _dataEndpoint(0)
{
}

UdpSocketLayer::~UdpSocketLayer()
{
    _socket.close();
}

void UdpSocketLayer::setDataEndpoint(const std::string& address, uint16_t port)
{
    const Ipv4Address ip(address);
    // Stored in one step, so the receive thread cannot pair a new address with an old port.
    _dataEndpoint = ip.toUInt32() == 0 || port == 0 ? 0 : (static_cast<uint64_t>(ip.toUInt32()) << 16) | port;
}

void UdpSocketLayer::openImpl()
{
    _socket = Poco::Net::DatagramSocket(Poco::Net::SocketAddress::IPv4);
    _socket.bind(Poco::Net::SocketAddress(_localAddress, 0), false);
}

void UdpSocketLayer::sendImpl(const Bytes& bytes)
{
    _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()), _controlEndpoint);
}

bool UdpSocketLayer::isFromServer(const Poco::Net::SocketAddress& sender) const
{
    // Must come before endpointKey, which reads exactly four address bytes.
    if (sender.family() != Poco::Net::SocketAddress::IPv4)
        return false;
    const uint64_t key = endpointKey(sender);
    // 0 stands for an unknown data endpoint and must not match a sender whose key is 0.
    return key == endpointKey(_controlEndpoint) || (key == _dataEndpoint && key != 0);
}

bool UdpSocketLayer::receivePacketsImpl(std::vector<connector::Packet::Ptr>& packets)
{
    if (!_socket.poll(Poco::Timespan(0, POLL_TIMEOUT_MS * 1000), Poco::Net::Socket::SELECT_READ))
        return false;
    Poco::Net::SocketAddress sender;
    const int count = _socket.receiveFrom(_receiveBuffer, RECEIVE_BUFFER_SIZE, sender);
    if (count <= 0)
        return false;
    if (!isFromServer(sender))
    {
        poco_debug(logger(), Poco::format("Dropped datagram from %s: not the server's endpoint", sender.toString()));
        // To the caller a dropped datagram looks like a poll that timed out.
        return false;
    }
    dump("rx", _receiveBuffer, static_cast<std::size_t>(count));
    // Copied, because the next read overwrites the buffer.
    packets.push_back(std::make_shared<KnxNetIpPacket>(Bytes(_receiveBuffer, _receiveBuffer + count)));
    return true;
}

} // namespace access
} // namespace lumora
