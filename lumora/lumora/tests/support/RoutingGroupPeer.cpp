/*
 * A receive thread polls a multicast socket and appends what was sent to the group to a list,
 * which test threads read through copying, filtering or waiting calls. The list and the arrival
 * time are shared under one mutex, and a condition variable wakes waiters after each append.
 * Multicast loopback also brings back the peer's own datagrams, so the service queries leave out
 * entries whose sender is the interface address.
 */
#include "support/RoutingGroupPeer.h"

#include "access/ip/routing/KnxNetIpRoutingChannel.h"

#include <Poco/Net/NetworkInterface.h>

#include <chrono>

namespace lumora {
namespace test {

namespace {

constexpr uint16_t ROUTING_PORT = 3671;

// The service type is big-endian in bytes 2 and 3: 06 10 05 30 gives 0x0530. Anything shorter than
// four bytes gives 0.
uint16_t serviceOf(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 ? static_cast<uint16_t>((bytes[2] << 8) | bytes[3]) : 0;
}

} // namespace

RoutingGroupPeer::RoutingGroupPeer(const std::string& interfaceAddress, const std::string& group) :
    _interfaceAddress(interfaceAddress),
    _group(group),
    _socket(Poco::Net::SocketAddress::IPv4)
{
    const auto networkInterface = Poco::Net::NetworkInterface::forAddress(Poco::Net::IPAddress(interfaceAddress));
    // Binding the wildcard address with reuse lets other sockets on this host share the port, but
    // it can also let in datagrams for other groups, hence the destination check in receiveLoop().
    _socket.bind(Poco::Net::SocketAddress(Poco::Net::IPAddress(), ROUTING_PORT), true);
    access::receiveDestinations(_socket);
    _socket.setInterface(networkInterface);
    _socket.setLoopback(true);
    _socket.joinGroup(Poco::Net::IPAddress(group), networkInterface);
    // Started last, because the loop uses the bound and joined socket at once.
    _thread = std::thread([this] { receiveLoop(); });
}

RoutingGroupPeer::~RoutingGroupPeer()
{
    // The loop notices the flag after one poll timeout at the latest when idle, so the join is
    // short. The socket is closed only afterwards because the loop still uses it until then.
    _stop = true;
    _thread.join();
    _socket.close();
}

void RoutingGroupPeer::receiveLoop()
{
    std::vector<uint8_t> buffer(1500);
    while (!_stop)
    {
        try
        {
            // The timeout is 50 000 microseconds, so an idle loop looks at _stop about 20 times a
            // second.
            if (!_socket.poll(Poco::Timespan(50 * 1000), Poco::Net::Socket::SELECT_READ))
                continue;
            Poco::Net::SocketAddress sender;
            std::string destination;
            const int n =
                access::receiveFromGroup(_socket, buffer.data(), static_cast<int>(buffer.size()), sender, destination);
            if (n <= 0 || destination != _group)
                continue; // another group joined on this host
            // Taken only after the datagram has been read, so that readers are not blocked while
            // the loop polls.
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back({Bytes(buffer.begin(), buffer.begin() + n), sender.host().toString()});
            if (_received.back().sender != _interfaceAddress)
                _lastArrival = std::chrono::steady_clock::now();
            _arrived.notify_all();
        }
        catch (...)
        {
        }
    }
}

void RoutingGroupPeer::send(const Bytes& datagram)
{
    _socket.sendTo(datagram.data(), static_cast<int>(datagram.size()),
        Poco::Net::SocketAddress(Poco::Net::IPAddress(_group), ROUTING_PORT));
}

std::vector<RoutingGroupPeer::Datagram> RoutingGroupPeer::received() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _received;
}

std::vector<RoutingGroupPeer::Bytes> RoutingGroupPeer::ofService(uint16_t serviceType) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Bytes> found;
    for (const Datagram& datagram : _received)
        if (datagram.sender != _interfaceAddress && serviceOf(datagram.bytes) == serviceType)
            found.push_back(datagram.bytes);
    return found;
}

RoutingGroupPeer::Bytes RoutingGroupPeer::waitForService(uint16_t serviceType, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    Bytes found;
    // The condition is checked before the first wait, so a datagram recorded earlier is returned
    // at once. It picks the oldest match and does not remove it: a second call returns the same
    // one until clear() is called.
    _arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const Datagram& datagram : _received)
            if (datagram.sender != _interfaceAddress && serviceOf(datagram.bytes) == serviceType)
            {
                found = datagram.bytes;
                return true;
            }
        return false;
    });
    return found;
}

// Before the first foreign datagram this is the clock's epoch, the default value of a time_point.
std::chrono::steady_clock::time_point RoutingGroupPeer::lastArrival() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastArrival;
}

void RoutingGroupPeer::clear()
{
    // _lastArrival keeps its value, so clearing the list does not disturb a measurement of time
    // since the last arrival.
    std::lock_guard<std::mutex> lock(_mutex);
    _received.clear();
}

} // namespace test
} // namespace lumora
