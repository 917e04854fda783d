#ifndef Ravo2_Tests_Support_GatewayPresence_INCLUDED
#define Ravo2_Tests_Support_GatewayPresence_INCLUDED

#include "support/GatewaySimulator.h"
#include "support/ServerWatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ravo2 {
namespace test {

class TunnelGateway;

/// The simulated gateway kept on the bus of a KNXnet/IP server (such as
/// knxd) as a tunnel client, across the server's restarts: what the
/// solvane_gateway_simulator program runs.
///
/// When the tunnel is gone (the server ended it, or its heartbeat failed),
/// or the ServerWatch finds that the server no longer holds it for the
/// gateway, the gateway leaves it without a goodbye (which the server would
/// take for the channel's new holder), lets its socket and threads go, and
/// joins again on a new tunnel with the same configuration, trying at
/// growing intervals of at most LAST_RETRY.
///
/// The channel's new holder: a restarted server gives the tunnel's channel
/// to the next client that joins it, and the watch notices the restart
/// only at its next check (up to WATCH_PERIOD plus the check's answer wait
/// later). Meanwhile the gateway sends nothing on the channel that the
/// presence can hold back: each of its frames (its answers, the loop's
/// reports) and the goodbye of a tunnel the presence lets go ask the UDP
/// table first (TunnelGateway::setSendGuard, ServerWatch::holds), and once
/// the server that gave the tunnel is gone nothing more goes through it.
/// What it cannot hold back:
/// - the connector's heartbeat: the SDK's timer sends a
///   CONNECTIONSTATE_REQUEST on the channel whenever 2500 ms passed
///   without a datagram from the server, with no hook before it; it stops
///   when the watch's verdict lets the tunnel go. knxd answers it to the
///   gateway and passes nothing of it to the channel's holder;
/// - a frame whose check passed just before the server ended: a restart
///   and another client's join take milliseconds, the check and the send
///   microseconds, but nothing orders them;
/// - everything, for a server outside the presence's network namespace:
///   its sockets are not in sight, so no frame can ask about them.
///
/// Threads: the owner's loop calls run (or turn) on one thread; it joins,
/// reports and acts on the watch's latest verdict, and never waits for a
/// check. The watch's thread (started by the constructor, in the calling
/// thread's network namespace; stopped and joined by the destructor) checks
/// the current tunnel every WATCH_PERIOD and hands its verdict over under
/// the presence's mutex, tagged with the tunnel it is about: a verdict about
/// a tunnel the loop has let go since is dropped. The counters may be read
/// from any thread.
class GatewayPresence
{
public:
    /// A line for the program's user; failure for the failures.
    using Say = std::function<void(const std::string& line, bool failure)>;

    static constexpr std::chrono::milliseconds FIRST_RETRY{250};
    static constexpr std::chrono::milliseconds LAST_RETRY{2000};
    /// How often the watch checks the tunnel.
    static constexpr std::chrono::milliseconds WATCH_PERIOD{1000};
    /// The loop's turn: how soon a stop or a due report is seen.
    static constexpr std::chrono::milliseconds TURN{20};

    /// Joins server:port (the calling thread's network namespace); throws the
    /// connector's exception when the server does not take the connection.
    GatewayPresence(const std::string& server, uint16_t port, Say say = nullptr);
    ~GatewayPresence();
    GatewayPresence(const GatewayPresence&) = delete;
    GatewayPresence& operator=(const GatewayPresence&) = delete;

    /// The gateway while it is on a tunnel; nullptr between tunnels. Loop thread.
    TunnelGateway* gateway();
    /// One turn of the loop: acts on what the watch found, joins again when due.
    void turn();
    /// Turns until stop, a bus-monitor report (a window contact heard at
    /// varying strength) every reportInterval while the monitor is on
    /// (none when it is not positive).
    void run(std::chrono::milliseconds reportInterval, const std::atomic<bool>& stop);

    /// Turns ended so far: the loop's progress.
    uint64_t turns() const { return _turns; }
    /// Checks of the watch begun so far, and whether one is under way.
    uint64_t checks() const { return _checks; }
    bool checking() const { return _checking; }
    /// Tunnels joined so far, the first one included.
    uint64_t joins() const { return _joins; }

private:
    /// The watch's thread: a check of the current tunnel every WATCH_PERIOD.
    void watchTunnels();
    /// Makes the tunnel just joined the one the watch checks, against the
    /// sockets of the server it joined (ServerWatch::joinedServer), and
    /// guards the gateway's sends with them.
    void watchTunnel(const ServerWatch::Sockets& joined);
    /// Takes the watch's verdict about the current tunnel (UNKNOWN when no
    /// check found anything since the last take).
    ServerWatch::Verdict takeVerdict();
    /// Lets the tunnel go, keeping the gateway's configuration: without a
    /// goodbye after verdict TUNNEL_LOST or SERVER_GONE, else one the server
    /// or the heartbeat ended.
    void leave(ServerWatch::Verdict verdict);
    /// Joins the server on a new tunnel; a failed try doubles the wait
    /// before the next, up to LAST_RETRY.
    void join();
    void tell(const std::string& line, bool failure = false) const;

    std::string _server;
    uint16_t _port;
    Say _say;
    ServerWatch _watch;
    std::unique_ptr<TunnelGateway> _gateway;
    GatewayState _state = GatewayState::standard();
    std::chrono::steady_clock::time_point _nextJoin = std::chrono::steady_clock::now();
    std::chrono::milliseconds _joinWait = FIRST_RETRY;
    std::atomic<uint64_t> _turns{0};
    std::atomic<uint64_t> _checks{0};
    std::atomic<bool> _checking{false};
    std::atomic<uint64_t> _joins{0};

    /// Guards what the loop and the watch's thread share: the tunnel to
    /// check (its number, 0 between tunnels, and the sockets of the server
    /// it joined), the latest verdict about it, the stop flag.
    std::mutex _mutex;
    std::condition_variable _stopped;
    uint64_t _tunnel = 0;
    ServerWatch::Sockets _joinedSockets;
    /// UNKNOWN until a check of the current tunnel found more.
    ServerWatch::Verdict _verdict = ServerWatch::UNKNOWN;
    bool _stop = false;
    std::thread _watchThread;
};

} // namespace test
} // namespace ravo2

#endif
