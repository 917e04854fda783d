// solvane_gateway_simulator: a simulated gateway of the family on a KNX bus
// behind a KNXnet/IP server (such as knxd), so that the tool can be tried
// without hardware. It connects as a tunnel client, takes the tunnel's
// individual address, answers the tool's configuration and remote commands,
// and while its bus monitor is on sends an EnOcean record every few seconds.
// When the server ends the tunnel (it restarted, or stopped answering), the
// gateway joins it again, trying at growing intervals of at most two
// seconds, and keeps its configuration.
//
//   solvane_gateway_simulator SERVER [PORT] [REPORT_INTERVAL_MS]
//
// Ends on SIGINT or SIGTERM.

#include "ravo2/BusMonitorConstants.h"
#include "support/TunnelGateway.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

/// When the tunnel is gone and the wait is over, joins the server again; a
/// failed try doubles the wait before the next, up to LAST_RETRY.
void rejoinWhenGone(ravo2::test::TunnelGateway& gateway, std::chrono::milliseconds& wait,
    std::chrono::steady_clock::time_point& nextTry)
{
    if (gateway.isConnected() || std::chrono::steady_clock::now() < nextTry)
        return;
    try
    {
        gateway.reconnect();
        wait = FIRST_RETRY;
        std::printf("Joined the server again at %s\n", addressText(gateway.address()).c_str());
    }
    catch (const Poco::Exception& exception)
    {
        std::fprintf(stderr, "Joining the server again failed (%s), next try in %ld ms\n",
            exception.displayText().c_str(), static_cast<long>(wait.count()));
        nextTry = std::chrono::steady_clock::now() + wait;
        wait = std::min(wait * 2, LAST_RETRY);
    }
    std::fflush(stdout);
}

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
        ravo2::test::TunnelGateway gateway(server, port);
        std::printf("Simulated gateway at %s, tunnel client of %s:%u\n", addressText(gateway.address()).c_str(),
            server.c_str(), unsigned(port));
        std::fflush(stdout);
        auto next = std::chrono::steady_clock::now();
        uint8_t rssi = 30;
        std::chrono::milliseconds rejoinWait = FIRST_RETRY;
        auto nextRejoin = std::chrono::steady_clock::now();
        while (!stopRequested)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            rejoinWhenGone(gateway, rejoinWait, nextRejoin);
            if (interval <= 0 || !gateway.isConnected() || std::chrono::steady_clock::now() < next)
                continue;
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
            // A window contact opening and closing, heard at varying strength.
            rssi = static_cast<uint8_t>(rssi >= 95 ? 30 : rssi + 13);
            gateway.gateway().report(ravo2::BusMonitorConstants::ENO_UP,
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
