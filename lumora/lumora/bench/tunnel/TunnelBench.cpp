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
//
// Run as root (namespaces): lumora_tunnel_bench [telegrams] [round trips]

#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include "support/KnxdServer.h"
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

namespace {

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

Bytes groupWriteReq(uint16_t group, uint8_t value)
{
    return {0x11, 0x00, 0xBC, 0xE0, 0x00, 0x00, static_cast<uint8_t>(group >> 8), static_cast<uint8_t>(group), 0x02,
        0x00, 0x80, value};
}

/// A minimal tunnel client of raw datagrams: the flood source.
class RawTunnel
{
public:
    RawTunnel(const std::string& server, uint16_t port) :
        _socket(Poco::Net::SocketAddress(NetworkNamespace::PEER_ADDRESS, 0)),
        _server(server, port)
    {
        _socket.setReceiveTimeout(Poco::Timespan(1, 0));
        Bytes connect = {0x06, 0x10, 0x02, 0x05, 0x00, 0x1A};
        const Bytes endpoint = hpai();
        connect.insert(connect.end(), endpoint.begin(), endpoint.end());
        connect.insert(connect.end(), endpoint.begin(), endpoint.end());
        connect.insert(connect.end(), {0x04, 0x04, 0x02, 0x00});
        send(connect);
        Bytes response = receive(0x0206);
        if (response.size() < 8 || response[7] != 0)
            throw std::runtime_error("flood tunnel refused");
        _channel = response[6];
    }

    ~RawTunnel()
    {
        Bytes disconnect = {0x06, 0x10, 0x02, 0x09, 0x00, 0x10, _channel, 0x00};
        const Bytes endpoint = hpai();
        disconnect.insert(disconnect.end(), endpoint.begin(), endpoint.end());
        send(disconnect);
    }

    /// One telegram, returning when knxd acknowledged it.
    void sendAcknowledged(const Bytes& cemi)
    {
        Bytes request = {0x06, 0x10, 0x04, 0x20, 0x00, static_cast<uint8_t>(10 + cemi.size()), 0x04, _channel,
            _sequence, 0x00};
        request.insert(request.end(), cemi.begin(), cemi.end());
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            send(request);
            Bytes ack = receive(0x0421);
            if (ack.size() >= 10 && ack[8] == _sequence)
            {
                ++_sequence;
                return;
            }
        }
        throw std::runtime_error("flood telegram not acknowledged");
    }

private:
    Bytes hpai() const
    {
        Bytes bytes = {0x08, 0x01};
        const auto* address = static_cast<const uint8_t*>(_socket.address().host().addr());
        bytes.insert(bytes.end(), address, address + 4);
        bytes.push_back(static_cast<uint8_t>(_socket.address().port() >> 8));
        bytes.push_back(static_cast<uint8_t>(_socket.address().port()));
        return bytes;
    }

    void send(const Bytes& bytes) { _socket.sendTo(bytes.data(), static_cast<int>(bytes.size()), _server); }

    /// The next datagram of the service; knxd's own requests (our
    /// confirmations) are acknowledged on the way.
    Bytes receive(uint16_t service)
    {
        for (int i = 0; i < 100; ++i)
        {
            Bytes buffer(512);
            Poco::Net::SocketAddress sender;
            int n = _socket.receiveFrom(buffer.data(), static_cast<int>(buffer.size()), sender);
            buffer.resize(static_cast<size_t>(n));
            if (n < 10)
                continue;
            const uint16_t type = static_cast<uint16_t>((buffer[2] << 8) | buffer[3]);
            if (type == 0x0420)
            {
                Bytes ack = {0x06, 0x10, 0x04, 0x21, 0x00, 0x0A, 0x04, buffer[7], buffer[8], 0x00};
                send(ack);
            }
            if (type == service)
                return buffer;
        }
        return {};
    }

    Poco::Net::DatagramSocket _socket;
    Poco::Net::SocketAddress _server;
    uint8_t _channel = 0;
    uint8_t _sequence = 0;
};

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

size_t countLines(const std::string& path, const std::string& part)
{
    std::ifstream in(path);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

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

void flood(NetworkNamespace& ns, const KnxdServer& knxd, size_t telegrams)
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

    lumora::access::TunnelingConnector ours;
    ours.storeConnectionParameters(NetworkNamespace::SERVER_ADDRESS, knxd.serverAddress(), knxd.port(), 1, false);
    Counter counter;
    auto connection = ours.getPacketSignal().connect(
        [&counter](lumora::connector::Packet::Ptr p, int d) { counter.onPacket(p, d); });
    ours.open();

    // Both receivers ready: warm-up telegrams until one reached both.
    {
        RawTunnel warmUp(knxd.serverAddress(), knxd.port());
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
    RawTunnel source(knxd.serverAddress(), knxd.port());
    for (size_t i = 0; i < telegrams; ++i)
        source.sendAcknowledged(groupWriteReq(static_cast<uint16_t>(0x0B00 | (i & 0xFF)), static_cast<uint8_t>(i)));
    const auto sent = Clock::now();
    // Drain, bounded: until both have everything or nothing moved for 1 s.
    size_t peerCount = 0;
    for (int idle = 0; idle < 50;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t now = countLines(monitorLog, " 1/3/");
        idle = now == peerCount && counter.count == telegrams ? idle + 1 : (now == peerCount ? idle + 1 : 0);
        peerCount = now;
        if (peerCount >= telegrams && counter.count >= telegrams)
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
    std::printf("  our TunnelingConnector: %zu received (%zu lost) in %.3f s, %.0f telegrams/s\n", oursCount,
        telegrams - std::min(telegrams, oursCount), oursSeconds, oursRate);
    std::printf("  knxd tunnel client:     %zu received (%zu lost) in %.3f s, %.0f telegrams/s\n", peerCount,
        telegrams - std::min(telegrams, peerCount), peerSeconds, peerRate);
    std::printf("  ratio ours / knxd: %.3f\n", peerRate > 0 ? oursRate / peerRate : 0.0);
    connection.disconnect();
    ours.close();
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
        flood(ns, knxd, telegrams);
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
