// Tunnel benchmark against knxd, inside a network namespace made here.
//
// 1. Round trip of a confirmed L_Data.req through our tunnelling connector:
//    send (returns on the TUNNELLING_ACK) until the L_Data.con arrives;
//    median and 99th percentile.
// 2. Flood: a raw KNXnet/IP tunnel client of this program puts group writes
//    on knxd's bus as fast as knxd acknowledges them (one in flight). Two
//    receivers are connected to knxd's tunnel at the same time and get the
//    same telegrams: our TunnelingConnector, and knxd's own tunnel client
//    (a second knxd started as "knxd -b ipt:", read through "knxtool
//    vbusmonitor1" on its socket). Both are up and connected before the flood
//    starts, so their start-up is netted out. Result: telegrams per second
//    each received during the flood, losses, and the ratio ours / knxd's.
//    Run twice: once with the bare connector, once with the whole
//    TunnelingPort (connections, receive path and stack) as ours.
//
// Run as root (namespaces): lumora_tunnel_bench [telegrams] [round trips]

#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include "support/KnxdServer.h"
#include "tunnel/KnxdFlood.h"
#include "support/NetworkNamespace.h"

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using lumora::test::KnxdServer;
using lumora::test::NetworkNamespace;
using lumora::bench::RawTunnel;
using lumora::bench::countLines;
using lumora::bench::groupWriteReq;

namespace {

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

/// Counts L_Data.ind to the flood's group range on our connector.
struct Counter
{
    std::atomic<size_t> count{0};
    std::mutex mutex;
    Clock::time_point first, last;

    void onPacket(lumora::connector::Packet::Ptr packet, int direction)
    {
        if (direction != 0 || !std::dynamic_pointer_cast<lumora::access::KnxPacket>(packet))
            return;
        const Bytes& cemi = packet->getBuffer();
        if (cemi.size() < 8 || cemi[0] != 0x29 || cemi[6] != 0x0B)
            return; // only group 1/3/x
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        if (count++ == 0)
            first = now;
        last = now;
    }
};


void roundTrips(const KnxdServer& knxd, int count)
{
    lumora::access::TunnelingConnector connector;
    connector.storeConnectionParameters(NetworkNamespace::SERVER_ADDRESS, knxd.serverAddress(), knxd.port(), 1, false);
    connector.open();
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
    {
        lumora::connector::ScopedQueueConnectorRxQueue queue(connector);
        const auto start = Clock::now();
        connector.send(std::make_shared<lumora::access::KnxPacket>(groupWriteReq(0x0A03, static_cast<uint8_t>(i))));
        for (;;)
        {
            auto packet = queue.receive(2000);
            if (std::dynamic_pointer_cast<lumora::access::KnxPacket>(packet) && packet->getBuffer()[0] == 0x2E)
                break;
        }
        times.push_back(microseconds(Clock::now() - start));
    }
    connector.close();
    std::sort(times.begin(), times.end());
    std::printf("confirmed L_Data.req round trip over %d telegrams: median %.0f us, p99 %.0f us\n", count,
        times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]);
}

/// The flood, received by ours (opened by the caller) beside knxd's client.
void flood(NetworkNamespace& ns, const KnxdServer& knxd, size_t telegrams, lumora::connector::Connector& ours,
    const char* name)
{
    // knxd's tunnel client: a second knxd connected to the first one's tunnel.
    lumora::test::TemporaryDirectory dir("lumora-knxd-client");
    const std::string socket = dir.path() + "/client.sock";
    const pid_t peer = ns.spawn({"knxd", "-e", "1.1.200", "-E", "1.1.210:4", "-u", socket, "-b",
                                    "ipt:" + knxd.serverAddress()},
        dir.path() + "/knxd-client.log");
    for (int i = 0; i < 100 && ::access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string monitorLog = dir.path() + "/monitor.log";
    const pid_t monitor = ns.spawn({"knxtool", "vbusmonitor1", "local:" + socket}, monitorLog);

    Counter counter;
    auto connection = ours.getPacketSignal().connect(
        [&counter](lumora::connector::Packet::Ptr p, int d) { counter.onPacket(p, d); });

    // Both receivers ready: warm-up telegrams until one reached both.
    {
        RawTunnel warmUp(NetworkNamespace::PEER_ADDRESS, knxd.serverAddress(), knxd.port());
        for (int i = 0; i < 50 && (countLines(monitorLog, "1/2/255") == 0 || counter.count == 0); ++i)
        {
            warmUp.sendAcknowledged(groupWriteReq(0x0AFF, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    if (countLines(monitorLog, "1/2/255") == 0)
        throw std::runtime_error("knxd's tunnel client did not come up");
    counter.count = 0;

    // The peer's last reception: when its monitor output last grew.
    std::atomic<bool> watching{true};
    std::atomic<int64_t> peerLastUs{0};
    const auto start = Clock::now();
    std::thread watcher([&] {
        off_t size = 0;
        while (watching)
        {
            struct stat info;
            if (::stat(monitorLog.c_str(), &info) == 0 && info.st_size != size)
            {
                size = info.st_size;
                peerLastUs = static_cast<int64_t>(microseconds(Clock::now() - start));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    RawTunnel source(NetworkNamespace::PEER_ADDRESS, knxd.serverAddress(), knxd.port());
    for (size_t i = 0; i < telegrams; ++i)
        source.sendAcknowledged(groupWriteReq(static_cast<uint16_t>(0x0B00 | (i & 0xFF)), static_cast<uint8_t>(i)));
    const auto sent = Clock::now();
    // Drain, bounded: until both have everything or neither moved for 1 s
    // (a receiver still catching up is not cut off by the other's silence).
    size_t peerCount = 0;
    size_t oursSeen = 0;
    for (int idle = 0; idle < 50;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t now = countLines(monitorLog, " 1/3/");
        const size_t ours = counter.count;
        idle = now == peerCount && ours == oursSeen ? idle + 1 : 0;
        peerCount = now;
        oursSeen = ours;
        if (peerCount >= telegrams && ours >= telegrams)
            break;
    }
    watching = false;
    watcher.join();
    const double floodSeconds = microseconds(sent - start) / 1e6;
    const size_t oursCount = counter.count;
    // Each receiver's rate over its own window: flood start to its last telegram.
    const double oursSeconds = microseconds(counter.last - start) / 1e6;
    const double peerSeconds = peerLastUs / 1e6;
    const double oursRate = oursCount / oursSeconds;
    const double peerRate = peerCount / peerSeconds;
    std::printf("flood: %zu telegrams sent in %.3f s (%.0f/s, one in flight)\n", telegrams, floodSeconds,
        telegrams / floodSeconds);
    std::printf("  our %-18s %zu received (%zu lost) in %.3f s, %.0f telegrams/s\n", name, oursCount,
        telegrams - std::min(telegrams, oursCount), oursSeconds, oursRate);
    std::printf("  knxd tunnel client:     %zu received (%zu lost) in %.3f s, %.0f telegrams/s\n", peerCount,
        telegrams - std::min(telegrams, peerCount), peerSeconds, peerRate);
    std::printf("  ratio ours / knxd: %.3f\n", peerRate > 0 ? oursRate / peerRate : 0.0);
    connection.disconnect();
    lumora::test::stopProcess(monitor);
    lumora::test::stopProcess(peer);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t telegrams = argc > 1 ? std::stoul(argv[1]) : 20000;
    const int trips = argc > 2 ? std::stoi(argv[2]) : 2000;
    try
    {
        NetworkNamespace ns;
        auto inside = ns.enter();
        KnxdServer knxd(ns);
        roundTrips(knxd, trips);
        {
            lumora::access::TunnelingConnector connector;
            connector.storeConnectionParameters(
                NetworkNamespace::SERVER_ADDRESS, knxd.serverAddress(), knxd.port(), 1, false);
            connector.open();
            flood(ns, knxd, telegrams, connector, "TunnelingConnector:");
            connector.close();
        }
        {
            // The whole port: its connections, the KNX port's receive path and stack.
            lumora::access::TunnelingPort port;
            port.setIpAddress(knxd.serverAddress());
            port.setServerPort(knxd.port());
            port.setProperty(lumora::keys::KNX_IP_NETWORK_INTERFACE, std::string(NetworkNamespace::SERVER_ADDRESS));
            port.open();
            flood(ns, knxd, telegrams, port, "TunnelingPort:");
            port.close();
        }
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
