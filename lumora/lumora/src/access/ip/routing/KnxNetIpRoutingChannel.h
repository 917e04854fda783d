#ifndef Lumora_Access_KnxNetIpRoutingChannel_INCLUDED
#define Lumora_Access_KnxNetIpRoutingChannel_INCLUDED

#include "connector/QueueConnector.h"

#include <Poco/Event.h>
#include <Poco/Net/MulticastSocket.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace access {

/// One KNXnet/IP multicast group as a connector: the socket bound to UDP 3671
/// (address reuse) that joins the group on one interface, a receive thread
/// that passes every datagram on (the system channel only
/// ROUTING_SYSTEM_BROADCAST), and a send that returns when the datagram's own
/// echo came back through multicast loopback.
///
/// The owner writes the public fields before open. send runs txImpl on the
/// calling thread (the transmit thread is never started); concurrent sends
/// are serialised, since the channel holds one pending datagram at a time.
/// Datagrams longer than 300 bytes are dropped with a warning.
/// Log texts go to "knx.access.RoutingPort".
class KnxNetIpRoutingChannel : public connector::QueueConnector
{
public:
    static constexpr uint16_t ROUTING_PORT = 3671;
    static constexpr int ECHO_TIMEOUT_MS = 5000;
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = 300;

    KnxNetIpRoutingChannel();
    /// Closes the channel. Never throws.
    ~KnxNetIpRoutingChannel() override;

    std::string multicastAddress;
    std::string interfaceAddress;
    int timeToLive{16};
    /// Pass on only ROUTING_SYSTEM_BROADCAST datagrams.
    bool systemChannel{false};

protected:
    void openImpl() override;
    void closeImpl() override;
    bool isOpenImpl() override;
    /// Sends the bytes to the group and waits for their echo;
    /// LDataConfirmTimeoutException (0x100A) after 5000 ms.
    void txImpl(connector::Packet::Ptr packet) override;
    void rxImpl() override;

private:
    void closeSocket();

    Poco::Net::MulticastSocket _socket;
    std::atomic<bool> _open{false};
    Poco::Event _echo{false};
    std::atomic<bool> _pending{false};
    std::mutex _pendingMutex;
    std::vector<uint8_t> _pendingDatagram;
    std::mutex _sendMutex;
};

/// Asks the socket to report the destination address of what it receives.
void receiveDestinations(Poco::Net::DatagramSocket& socket);
/// One datagram into data (at most size bytes), its sender, and its destination
/// address (empty when the socket does not report it, see receiveDestinations):
/// a socket bound to the wildcard address also receives the datagrams of
/// every other group joined on the host. Poco::Net::NetException on failure.
int receiveFromGroup(Poco::Net::DatagramSocket& socket, uint8_t* data, int size, Poco::Net::SocketAddress& sender,
    std::string& destination);

} // namespace access
} // namespace lumora

#endif
