/*
 * Exchanges datagrams with one multicast group and counts a send as done when the datagram comes
 * back to its own socket. The sender stores its bytes as pending and waits on an event; the
 * receive side compares datagrams from the own interface address with them, signals the event on a
 * match and keeps that datagram to itself. The rest passes the filters for group, length and, on a
 * system channel, service type before it goes to the listeners. A send therefore needs the receive
 * thread, which is why opening starts it last and closing stops it before the socket goes.
 */
#include "access/ip/routing/KnxNetIpRoutingChannel.h"

#include "access/core/AccessException.h"
#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "utility/ExceptionText.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/NetworkInterface.h>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

namespace lumora {
namespace access {

namespace {

constexpr uint16_t ROUTING_SYSTEM_BROADCAST = 0x0533;
// Longest wait of one rxImpl call, 100 ms, so that it returns regularly even when the group is
// silent.
constexpr long POLL_US = 100 * 1000;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.RoutingPort");
}

} // namespace

// Without this option receiveFromGroup reports an empty destination, and rxImpl then skips its
// check of the group.
void receiveDestinations(Poco::Net::DatagramSocket& socket)
{
    socket.setOption(IPPROTO_IP, IP_PKTINFO, 1);
}

int receiveFromGroup(Poco::Net::DatagramSocket& socket, uint8_t* data, int size, Poco::Net::SocketAddress& sender,
    std::string& destination)
{
    iovec part{data, static_cast<std::size_t>(size)};
    sockaddr_in from{};
    // Room for one in_pktinfo with its header, aligned because the CMSG macros read the headers in
    // place.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // recvmsg is used because the destination address arrives as control data, which a plain
    // recvfrom does not deliver. A datagram longer than size is cut, and the return value is then
    // size.
    const ssize_t received = ::recvmsg(socket.impl()->sockfd(), &message, 0);
    if (received < 0)
        throw Poco::Net::NetException("recvmsg failed", errno);
    sender = Poco::Net::SocketAddress(reinterpret_cast<const sockaddr*>(&from), sizeof from);
    // Cleared first, so that a value from an earlier call cannot pass for the destination of this
    // datagram.
    destination.clear();
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry))
    {
        if (entry->cmsg_level == IPPROTO_IP && entry->cmsg_type == IP_PKTINFO)
        {
            in_pktinfo info;
            // Copied out because the data behind CMSG_DATA need not be aligned for the struct.
            std::memcpy(&info, CMSG_DATA(entry), sizeof info);
            destination = Poco::Net::IPAddress(&info.ipi_addr, sizeof info.ipi_addr).toString();
        }
    }
    return static_cast<int>(received);
}

KnxNetIpRoutingChannel::KnxNetIpRoutingChannel() = default;

KnxNetIpRoutingChannel::~KnxNetIpRoutingChannel()
{
    try
    {
        close();
    }
    catch (...)
    {
        // A destructor must not throw; the close records its failure itself
        // (last error, event 0), and the socket goes with this object.
    }
}

void KnxNetIpRoutingChannel::openImpl()
{
    // Opening again must first end the old receive thread, or it would go on reading while the
    // socket is replaced.
    stopRxThread();
    closeSocket();
    try
    {
        const Poco::Net::IPAddress local(interfaceAddress);
        // The address has to belong to an interface of this host; otherwise Poco throws and the
        // open fails.
        const Poco::Net::NetworkInterface networkInterface = Poco::Net::NetworkInterface::forAddress(local);
        _socket = Poco::Net::MulticastSocket(Poco::Net::SocketAddress::IPv4);
        // Address reuse lets several channels of this host, such as the main and the system
        // channel of one port, hold the same UDP port.
        _socket.bind(Poco::Net::SocketAddress(Poco::Net::IPAddress(), ROUTING_PORT), true);
        receiveDestinations(_socket);
        _socket.setInterface(networkInterface);
        // Loopback brings the own datagrams back. Without it every txImpl would run into its
        // timeout.
        _socket.setLoopback(true);
        _socket.joinGroup(Poco::Net::IPAddress(multicastAddress), networkInterface);
        _socket.setTimeToLive(static_cast<unsigned>(timeToLive));
        // Set before the thread starts, because rxImpl reads it to tell a closing socket from a
        // real error.
        _open = true;
        startRxThread(0);
    }
    catch (...)
    {
        stopRxThread();
        closeSocket();
        throw;
    }
}

void KnxNetIpRoutingChannel::closeImpl()
{
    stopRxThread();
    closeSocket();
    connector::QueueConnector::closeImpl();
}

void KnxNetIpRoutingChannel::closeSocket()
{
    // Cleared before the close, so that an error the close causes in a running rxImpl is taken for
    // the end and not rethrown.
    _open = false;
    try
    {
        _socket.close();
    }
    catch (...)
    {
        // The channel is closed either way: a socket that fails to close has
        // nothing more to deliver, and the next open makes a new one. The
        // failure is told all the same.
        utility::logCaught(logger(), "Closing the routing socket");
    }
}

bool KnxNetIpRoutingChannel::isOpenImpl()
{
    return _open;
}

void KnxNetIpRoutingChannel::txImpl(connector::Packet::Ptr packet)
{
    // Held until the echo has come or the wait is over, so a second sender may wait the full
    // timeout of the first before its own begins.
    std::lock_guard<std::mutex> sendLock(_sendMutex);
    const std::vector<uint8_t> bytes = packet->getBuffer();
    try
    {
        // The event does not reset itself: it is still set from the last confirmed send, or from
        // an echo that came after its timeout. Left set, it would confirm this send at once.
        _echo.reset();
    }
    catch (...)
    {
        throw Poco::SystemException("cannot reset event");
    }
    {
        // The bytes and the flag have to be in place before sendTo, since the echo can reach the
        // receive thread before sendTo returns.
        std::lock_guard<std::mutex> lock(_pendingMutex);
        _pendingDatagram = bytes;
    }
    _pending.exchange(true);
    _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()),
        Poco::Net::SocketAddress(Poco::Net::IPAddress(multicastAddress), ROUTING_PORT));
    // After a timeout the bytes stay pending until the next send replaces them, so a late echo is
    // still recognised and not passed on as a received packet.
    if (_echo.tryWait(ECHO_TIMEOUT_MS))
        return;
    logger().error(Poco::format("failed tx: %s", utility::toHexString(bytes)));
    throw LDataConfirmTimeoutException("No echo of the sent datagram", 0x100A);
}

void KnxNetIpRoutingChannel::rxImpl()
{
    try
    {
        if (!_socket.poll(Poco::Timespan(POLL_US), Poco::Net::Socket::SELECT_READ))
            return;
        // One byte more than the datagrams we take, so that a longer one shows.
        std::vector<uint8_t> buffer(RECEIVE_BUFFER_SIZE + 1, 0);
        Poco::Net::SocketAddress sender;
        std::string destination;
        const int received =
            receiveFromGroup(_socket, buffer.data(), static_cast<int>(buffer.size()), sender, destination);
        if (received <= 0)
            return;
        // A socket bound to the wildcard address also gets the datagrams of
        // other groups joined on this host (the other channel's among them).
        if (!destination.empty() && destination != multicastAddress)
            return;
        // The buffer holds 301 bytes: a count of 300 is a whole datagram, a count of 301 means
        // that at least one byte was too many.
        if (static_cast<std::size_t>(received) > RECEIVE_BUFFER_SIZE)
        {
            logger().warning(Poco::format("Dropped datagram longer than %z bytes from %s", RECEIVE_BUFFER_SIZE,
                sender.toString()));
            return;
        }
        buffer.resize(static_cast<std::size_t>(received));
        // The flag spares the comparison while nothing is being sent; the decision itself is made
        // under the lock. Equal bytes from another host are no echo, hence the test of the sender.
        if (_pending.load() && sender.host().toString() == interfaceAddress)
        {
            bool echo = false;
            {
                std::lock_guard<std::mutex> lock(_pendingMutex);
                echo = buffer == _pendingDatagram;
                if (echo)
                {
                    // Cleared with the first match, so a second datagram with the same bytes is
                    // passed on like any other.
                    _pending.exchange(false);
                    _pendingDatagram.clear();
                }
            }
            if (echo)
            {
                try
                {
                    _echo.set();
                }
                catch (...)
                {
                    throw Poco::SystemException("cannot signal event");
                }
                return;
            }
        }
        if (systemChannel)
        {
            // The service type stands in bytes 2 and 3 of the header, high byte first: 05 33 gives
            // 0x0533. A datagram under 4 bytes counts as type 0 and is dropped on the system
            // channel.
            const uint16_t serviceType = buffer.size() >= 4 ? static_cast<uint16_t>((buffer[2] << 8) | buffer[3]) : 0;
            if (serviceType != ROUTING_SYSTEM_BROADCAST)
                return;
        }
        if (logger().debug())
            logger().debug(Poco::format("KNXNet/IP rx: %s", utility::toHexString(buffer)));
        notifyRx(std::make_shared<KnxNetIpPacket>(buffer));
    }
    catch (const Poco::TimeoutException&)
    {
    }
    catch (const Poco::Exception& exception)
    {
        if (!_open)
            return; // the socket was closed under the receive loop
        logger().information(Poco::format("Error in rxImpl, %s", exception.displayText()));
        throw;
    }
}

} // namespace access
} // namespace lumora
