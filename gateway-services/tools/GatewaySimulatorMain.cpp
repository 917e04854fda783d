// solvane_gateway_simulator: a simulated gateway of the family on a KNX bus
// behind a KNXnet/IP server (such as knxd), so that the tool can be tried
// without hardware. It connects as a tunnel client, takes the tunnel's
// individual address, answers the tool's configuration and remote commands,
// and while its bus monitor is on sends an EnOcean record every few seconds.
// When the server ends the tunnel (it restarted, or stopped answering), the
// gateway joins it again on a new tunnel, trying at growing intervals of at
// most two seconds, and keeps its configuration. It does not wait for the
// tunnel's heartbeat to find out: a restarted knxd gives the old channel
// number to the next client that connects and then answers the old tunnel's
// heartbeat as that client's. Once a second a ServerWatch asks the server,
// from one socket, whether the tunnel's channel is still the gateway's; when
// the server is gone or has given the channel away, the gateway leaves the
// tunnel without a goodbye that the server would take for the channel's new
// holder, lets its socket and threads go, and joins again.
//
//   solvane_gateway_simulator SERVER [PORT] [REPORT_INTERVAL_MS]
//
// Ends on SIGINT or SIGTERM.

#include "ravo2/BusMonitorConstants.h"
#include "support/ServerWatch.h"
#include "support/TunnelGateway.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

std::atomic<bool> stopRequested{false};

void onSignal(int)
{
    stopRequested = true;
}

constexpr std::chrono::milliseconds FIRST_RETRY{250};
constexpr std::chrono::milliseconds LAST_RETRY{2000};

std::string addressText(uint16_t address)
{
    return std::to_string(address >> 12) + "." + std::to_string(address >> 8 & 0x0F) + "." + std::to_string(address & 0xFF);
}

/// How often the watch asks (two datagrams each time).
constexpr std::chrono::milliseconds WATCH_PERIOD{1000};
/// The main loop's turn: how soon a signal or a due report is seen.
constexpr std::chrono::milliseconds TURN{20};

/// The gateway on its tunnel; when the tunnel is gone, a new tunnel and the
/// same configuration.
class Presence
{
public:
    Presence(const std::string& server, uint16_t port) :
        _server(server), _port(port), _watch(server, port),
        _gateway(std::make_unique<ravo2::test::TunnelGateway>(server, port))
    {
        std::printf("Simulated gateway at %s, tunnel client of %s:%u\n", addressText(_gateway->address()).c_str(),
            server.c_str(), unsigned(port));
        std::fflush(stdout);
    }

    /// The gateway while it is on a tunnel; nullptr between tunnels.
    ravo2::test::TunnelGateway* gateway()
    {
        return _gateway && _gateway->isConnected() ? _gateway.get() : nullptr;
    }

    void watch()
    {
        const auto now = std::chrono::steady_clock::now();
        if (_gateway && now >= _nextWatch)
        {
            _nextWatch = now + WATCH_PERIOD;
            if (_gateway->isConnected())
            {
                const ravo2::test::ServerWatch::Verdict verdict = _watch.check(*_gateway);
                if (verdict == ravo2::test::ServerWatch::TUNNEL_HELD || verdict == ravo2::test::ServerWatch::NO_ANSWER)
                    return;
                std::printf(verdict == ravo2::test::ServerWatch::SERVER_GONE
                        ? "The server went, leaving its tunnel\n"
                        : "The server no longer holds the tunnel's channel for the gateway, leaving the tunnel\n");
                std::fflush(stdout);
                _state = _gateway->gateway().state();
                _gateway->abandon();
            }
            else
            {
                // Ended by the server or its heartbeat: closing it sends nothing more.
                _state = _gateway->gateway().state();
            }
            _gateway.reset();
        }
        if (!_gateway && now >= _nextJoin)
            join();
    }

private:
    /// Joins the server on a new tunnel; a failed try doubles the wait
    /// before the next, up to LAST_RETRY.
    void join()
    {
        try
        {
            _gateway = std::make_unique<ravo2::test::TunnelGateway>(_server, _port, _state);
            _joinWait = FIRST_RETRY;
            std::printf("Joined the server again at %s\n", addressText(_gateway->address()).c_str());
        }
        catch (const Poco::Exception& exception)
        {
            std::fprintf(stderr, "Joining the server again failed (%s), next try in %ld ms\n",
                exception.displayText().c_str(), static_cast<long>(_joinWait.count()));
            _nextJoin = std::chrono::steady_clock::now() + _joinWait;
            _joinWait = std::min(_joinWait * 2, LAST_RETRY);
        }
        std::fflush(stdout);
    }

    std::string _server;
    uint16_t _port;
    ravo2::test::ServerWatch _watch;
    std::unique_ptr<ravo2::test::TunnelGateway> _gateway;
    ravo2::test::GatewayState _state = ravo2::test::GatewayState::standard();
    std::chrono::steady_clock::time_point _nextWatch = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _nextJoin = std::chrono::steady_clock::now();
    std::chrono::milliseconds _joinWait = FIRST_RETRY;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: %s SERVER [PORT] [REPORT_INTERVAL_MS]\n", argv[0]);
        return 2;
    }
    const std::string server = argv[1];
    const uint16_t port = static_cast<uint16_t>(argc > 2 ? std::atoi(argv[2]) : 3671);
    const long interval = argc > 3 ? std::atol(argv[3]) : 5000;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try
    {
        Presence presence(server, port);
        auto next = std::chrono::steady_clock::now();
        uint8_t rssi = 30;
        while (!stopRequested)
        {
            std::this_thread::sleep_for(TURN);
            presence.watch();
            ravo2::test::TunnelGateway* gateway = presence.gateway();
            if (interval <= 0 || !gateway || std::chrono::steady_clock::now() < next)
                continue;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
            // A window contact opening and closing, heard at varying strength.
            rssi = static_cast<uint8_t>(rssi >= 95 ? 30 : rssi + 13);
            gateway->gateway().report(ravo2::BusMonitorConstants::ENO_UP,
                {0x08, 0x00, 0x00, 0x00, 0xD5, rssi, 0x01, 0x82, 0x3A, 0x10});
        }
    }
    catch (const Poco::Exception& exception)
    {
        std::fprintf(stderr, "%s\n", exception.displayText().c_str());
        return 1;
    }
    return 0;
}
