// Routing benchmark against knxd, inside network namespaces made here: knxd's
// router on knx0 (10.231.0.1) of one namespace, our RoutingPort on knx1
// (10.231.0.2) split off into a second one, joined by the veth pair.
//
// 1. Send: knxd's router sends N group writes that a raw tunnel client puts on
//    its bus (one in flight); a scripted group member beside our port counts
//    them. Our RoutingPort sends N group writes with the inter-frame delay at
//    the default 20 ms and at 0 (echo round trip only); knxd counts them
//    ("knxtool vbusmonitor1"). Rates, and ours / knxd at each delay beside the
//    delay's ceiling (1000 / delay telegrams per second).
// 2. Receive: a raw sender in our namespace puts N routing indications on the
//    group, paced at 1 ms and unpaced; knxd and our RoutingPort receive the
//    same datagrams in the same run. Rate and loss of each, ratio ours / knxd.
// Start-ups (knxd, monitors, opening) happen before the clocks run.
//
// Run as root (namespaces): lumora_routing_bench [sent telegrams] [received telegrams]

#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/ip/routing/RoutingPort.h"

#include "support/KnxdServer.h"
#include "support/NetworkNamespace.h"
#include "support/RoutingGroupPeer.h"
#include "tunnel/KnxdFlood.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetworkInterface.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using lumora::access::KnxPacket;
using lumora::access::RoutingPort;
using lumora::test::KnxdServer;
using lumora::test::NetworkNamespace;
using lumora::bench::RawTunnel;
using lumora::bench::countLines;
using lumora::bench::groupWriteReq;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

Bytes routingIndication(uint16_t group, uint8_t value)
{
    Bytes cemi = {0x29, 0x00, 0xBC, 0xE0, 0x11, 0x64, static_cast<uint8_t>(group >> 8), static_cast<uint8_t>(group),
        0x02, 0x00, 0x80, value};
    Bytes bytes = {0x06, 0x10, 0x05, 0x30, 0x00, static_cast<uint8_t>(6 + cemi.size())};
    for (uint8_t byte : cemi)
        bytes.push_back(byte);
    return bytes;
}


/// Routing indications to group high byte `high` seen by the member from others.
size_t countGroup(const lumora::test::RoutingGroupPeer& member, uint8_t high)
{
    size_t n = 0;
    for (const Bytes& bytes : member.ofService(0x0530))
        n += bytes.size() > 13 && bytes[12] == high ? 1 : 0;
    return n;
}

/// Waits (bounded) until count() reaches target or stops growing for idleMs.
size_t drain(const std::function<size_t()>& count, size_t target, int idleMs = 1500)
{
    size_t last = count();
    auto lastChange = Clock::now();
    while (last < target && Clock::now() - lastChange < std::chrono::milliseconds(idleMs))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const size_t now = count();
        if (now != last)
        {
            last = now;
            lastChange = Clock::now();
        }
    }
    return last;
}

/// Counts the L_Data.ind of one group range that a port receives.
struct Counter
{
    explicit Counter(uint8_t high) :
        high(high)
    {
    }
    void onPacket(lumora::connector::Packet::Ptr packet, int direction)
    {
        if (direction != 0 || !std::dynamic_pointer_cast<KnxPacket>(packet))
            return;
        const Bytes& cemi = packet->getBuffer();
        if (cemi.size() < 8 || cemi[0] != 0x29 || cemi[6] != high)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        last = Clock::now();
    }
    size_t get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    const uint8_t high;
    std::mutex mutex;
    size_t count = 0;
    Clock::time_point last;
};

void sendRates(NetworkNamespace& peerNs, RoutingPort& port, const KnxdServer& knxd, const std::string& monitorLog,
    size_t telegrams)
{
    // knxd's router sends N telegrams put on its bus through a tunnel; a group
    // member beside our port counts them.
    double knxdRate = 0;
    size_t knxdSeen = 0;
    double knxdSeconds = 0;
    {
        std::unique_ptr<lumora::test::RoutingGroupPeer> member;
        peerNs.runInside([&] { member.reset(new lumora::test::RoutingGroupPeer(NetworkNamespace::PEER_ADDRESS)); });
        const uint8_t high = 0x0E; // 1/6/x
        const auto start = Clock::now();
        {
            RawTunnel source(NetworkNamespace::SERVER_ADDRESS, knxd.serverAddress(), knxd.port());
            for (size_t i = 0; i < telegrams; ++i)
                source.sendAcknowledged(
                    groupWriteReq(static_cast<uint16_t>((high << 8) | (i & 0xFF)), static_cast<uint8_t>(i)));
        }
        knxdSeen = drain([&] { return countGroup(*member, high); }, telegrams);
        knxdSeconds = seconds(member->lastArrival() - start);
        knxdRate = knxdSeen / knxdSeconds;
        peerNs.runInside([&] { member.reset(); });
    }
    std::printf("routing send of %zu group writes:\n", telegrams);
    std::printf("  knxd's router:   %zu seen in %.3f s, %.1f telegrams/s\n", knxdSeen, knxdSeconds, knxdRate);
    // Ours, counted where knxd receives them.
    for (unsigned delay : {20u, 0u})
    {
        port.setProperty(lumora::keys::ROUTING_DELAY_TIME, delay);
        const uint8_t high = static_cast<uint8_t>(delay == 0 ? 0x0D : 0x0C); // 1/5/x or 1/4/x
        const std::string part = delay == 0 ? " 1/5/" : " 1/4/";
        const auto start = Clock::now();
        for (size_t i = 0; i < telegrams; ++i)
            port.send(std::make_shared<KnxPacket>(
                groupWriteReq(static_cast<uint16_t>((high << 8) | (i & 0xFF)), static_cast<uint8_t>(i))));
        const double oursSeconds = seconds(Clock::now() - start);
        const size_t oursSeen = drain([&] { return countLines(monitorLog, part); }, telegrams);
        const double oursRate = oursSeen / oursSeconds;
        std::printf("  our RoutingPort, delay %2u ms (nominal %s): %zu seen by knxd, sent in %.3f s, %.1f "
                    "telegrams/s, ratio ours / knxd %.3f\n",
            delay, delay ? (std::to_string(1000 / delay) + "/s").c_str() : "none", oursSeen, oursSeconds, oursRate,
            knxdRate > 0 ? oursRate / knxdRate : 0.0);
    }
}

void receiveRates(NetworkNamespace& peerNs, RoutingPort& port, const std::string& monitorLog, size_t telegrams,
    int paceUs, uint8_t high)
{
    Counter counter(high);
    char partText[16];
    std::snprintf(partText, sizeof partText, " %u/%u/", high >> 3, high & 7);
    const std::string part(partText);
    auto connection = port.getPacketSignal().connect(
        [&counter](lumora::connector::Packet::Ptr p, int d) { counter.onPacket(p, d); });

    size_t knxdCount = 0;
    double knxdSeconds = 0;
    double oursSeconds = 0;
    double sendSeconds = 0;
    peerNs.runInside([&] {
        Poco::Net::MulticastSocket sender(Poco::Net::SocketAddress(NetworkNamespace::PEER_ADDRESS, 0));
        sender.setInterface(Poco::Net::NetworkInterface::forAddress(Poco::Net::IPAddress(NetworkNamespace::PEER_ADDRESS)));
        sender.setLoopback(true);
        const Poco::Net::SocketAddress group("224.0.23.12", 3671);
        // Warm-up until both receivers show a telegram (bounded).
        for (int i = 0; i < 50 && (countLines(monitorLog, "1/7/255") == 0); ++i)
        {
            const Bytes warm = routingIndication(0x0FFF, 1);
            sender.sendTo(warm.data(), static_cast<int>(warm.size()), group);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (countLines(monitorLog, "1/7/255") == 0)
            throw std::runtime_error("knxd's monitor did not come up");

        std::atomic<bool> watching{true};
        std::atomic<int64_t> knxdLastUs{0};
        const auto start = Clock::now();
        std::thread watcher([&] {
            off_t size = 0;
            while (watching)
            {
                struct stat info;
                if (::stat(monitorLog.c_str(), &info) == 0 && info.st_size != size)
                {
                    size = info.st_size;
                    knxdLastUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        auto next = start;
        for (size_t i = 0; i < telegrams; ++i)
        {
            const Bytes bytes = routingIndication(static_cast<uint16_t>((high << 8) | (i & 0xFF)), static_cast<uint8_t>(i));
            sender.sendTo(bytes.data(), static_cast<int>(bytes.size()), group);
            next += std::chrono::microseconds(paceUs);
            std::this_thread::sleep_until(next);
        }
        sendSeconds = seconds(Clock::now() - start);
        knxdCount = drain([&] { return countLines(monitorLog, part); }, telegrams);
        drain([&] { return counter.get(); }, telegrams);
        watching = false;
        watcher.join();
        knxdSeconds = knxdLastUs / 1e6;
        std::lock_guard<std::mutex> lock(counter.mutex);
        oursSeconds = seconds(counter.last - start);
    });
    const size_t oursCount = counter.get();
    const double oursRate = oursCount / oursSeconds;
    const double knxdRate = knxdCount / knxdSeconds;
    std::printf("routing receive: %zu indications sent in %.3f s (pace %d us):\n", telegrams, sendSeconds, paceUs);
    std::printf("  our RoutingPort: %zu received (%zu lost), %.1f telegrams/s\n", oursCount,
        telegrams - std::min(telegrams, oursCount), oursRate);
    std::printf("  knxd's router:   %zu received (%zu lost), %.1f telegrams/s\n", knxdCount,
        telegrams - std::min(telegrams, knxdCount), knxdRate);
    std::printf("  ratio ours / knxd: %.3f\n", knxdRate > 0 ? oursRate / knxdRate : 0.0);
    connection.disconnect();
}

} // namespace

int main(int argc, char** argv)
{
    const size_t telegrams = argc > 1 ? std::stoul(argv[1]) : 300;
    const size_t received = argc > 2 ? std::stoul(argv[2]) : 5000;
    try
    {
        NetworkNamespace ns;
        auto peerNs = ns.splitPeer();
        auto inside = ns.enter();
        KnxdServer knxd(ns);
        lumora::test::TemporaryDirectory dir("lumora-routing-bench");
        const std::string monitorLog = dir.path() + "/monitor.log";
        const pid_t monitor = ns.spawn({"knxtool", "vbusmonitor1", knxd.socketUrl()}, monitorLog);
        RoutingPort port;
        port.setProperty(lumora::keys::ROUTING_NETWORK_INTERFACE, std::string(NetworkNamespace::PEER_ADDRESS));
        peerNs->runInside([&] { port.open(); });
        sendRates(*peerNs, port, knxd, monitorLog, telegrams);
        // Paced at 1 ms and unpaced, to 2/0/x and 2/1/x.
        receiveRates(*peerNs, port, monitorLog, received, 1000, 0x10);
        receiveRates(*peerNs, port, monitorLog, received, 0, 0x11);
        port.close();
        lumora::test::stopProcess(monitor);
    }
    catch (const lumora::test::NetnsUnavailable& e)
    {
        std::fprintf(stderr, "no network namespace or knxd here: %s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
