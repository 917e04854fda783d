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
// heartbeat as that client's. Once a second a ServerWatch, on a thread of
// its own and without a datagram on the tunnel's channel, checks whether
// the server that holds the tunnel is still there; when it is gone or was
// replaced, the gateway leaves the tunnel without a goodbye that the server
// would take for the channel's new holder, lets its socket and threads go,
// and joins again (GatewayPresence).
//
//   solvane_gateway_simulator SERVER [PORT] [REPORT_INTERVAL_MS]
//
// Ends on SIGINT or SIGTERM.

#include "support/GatewayPresence.h"

#include <Poco/Exception.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<bool> stopRequested{false};

void onSignal(int)
{
    stopRequested = true;
}

void say(const std::string& line, bool failure)
{
    std::FILE* stream = failure ? stderr : stdout;
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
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
        ravo2::test::GatewayPresence presence(server, port, say);
        presence.run(std::chrono::milliseconds(interval), stopRequested);
    }
    catch (const Poco::Exception& exception)
    {
        std::fprintf(stderr, "%s\n", exception.displayText().c_str());
        return 1;
    }
    return 0;
}
