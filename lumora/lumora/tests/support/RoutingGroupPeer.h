#ifndef Lumora_Tests_Support_RoutingGroupPeer_INCLUDED
#define Lumora_Tests_Support_RoutingGroupPeer_INCLUDED

// A scripted member of a KNXnet/IP routing group for the routing tests: a plain
// UDP socket on port 3671 (address reuse) that joins a multicast group on one
// interface, records every datagram it sees on its own receive thread and
// sends whatever bytes the test hands it. It checks nothing: the test decides
// what the datagrams mean. Create it on a thread inside the test's network
// namespace (its socket lives where it was made). Every wait is bounded.

#include <Poco/Net/MulticastSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace test {

class RoutingGroupPeer
{
public:
    using Bytes = std::vector<uint8_t>;
    struct Datagram
    {
        Bytes bytes;
        std::string sender;
    };

    /// Joins group on the interface with interfaceAddress; Poco::Net exceptions.
    RoutingGroupPeer(const std::string& interfaceAddress, const std::string& group = "224.0.23.12");
    ~RoutingGroupPeer();
    RoutingGroupPeer(const RoutingGroupPeer&) = delete;
    RoutingGroupPeer& operator=(const RoutingGroupPeer&) = delete;

    /// One datagram to the group, port 3671.
    void send(const Bytes& datagram);
    /// Copies of what was received so far (own datagrams included, sender shows them).
    std::vector<Datagram> received() const;
    /// Waits up to timeoutMs for a datagram of that KNXnet/IP service type
    /// from another sender; its bytes, or empty after the timeout.
    Bytes waitForService(uint16_t serviceType, int timeoutMs) const;
    /// The received datagrams of that service type from other senders.
    std::vector<Bytes> ofService(uint16_t serviceType) const;
    void clear();
    /// When the last datagram from another sender arrived.
    std::chrono::steady_clock::time_point lastArrival() const;

private:
    void receiveLoop();

    const std::string _interfaceAddress;
    const std::string _group;
    Poco::Net::MulticastSocket _socket;
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    std::vector<Datagram> _received;
    std::chrono::steady_clock::time_point _lastArrival;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace test
} // namespace lumora

#endif
