/*
 * Keeps a simulated gateway joined to a tunnel server and joins again when the tunnel is lost. A
 * watch thread checks the server's sockets and leaves a verdict under the mutex; turn() takes it,
 * leaves a dead tunnel and makes a new one with the saved gateway state. The gateway pointer, the
 * saved state and the retry times are used without the lock, so turn(), run() and gateway() belong
 * on one thread.
 */
#include "support/GatewayPresence.h"

#include "ravo2/BusMonitorConstants.h"
#include "support/TunnelGateway.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <thread>

namespace ravo2 {
namespace test {

namespace {

// Splits the address into 4, 4 and 8 bits: 0x1101 becomes 1.1.1. The shifts bind tighter than the
// masks, so no brackets are needed.
std::string addressText(uint16_t address)
{
    return std::to_string(address >> 12) + "." + std::to_string(address >> 8 & 0x0F) + "."
        + std::to_string(address & 0xFF);
}

} // namespace

// Before C++17 these constants need a definition outside the class, as std::min and wait_for take
// them by reference.
constexpr std::chrono::milliseconds GatewayPresence::FIRST_RETRY;
constexpr std::chrono::milliseconds GatewayPresence::LAST_RETRY;
constexpr std::chrono::milliseconds GatewayPresence::WATCH_PERIOD;
constexpr std::chrono::milliseconds GatewayPresence::TURN;

// A failed first join is not caught here and reaches the caller; only later joins are retried.
GatewayPresence::GatewayPresence(const std::string& server, uint16_t port, Say say) :
    _server(server), _port(port), _say(std::move(say)), _watch(server, port)
{
    const ServerWatch::Sockets sockets = _watch.serverSockets();
    _gateway = std::make_unique<TunnelGateway>(server, port);
    watchTunnel(_watch.joinedServer(sockets));
    tell("Simulated gateway at " + addressText(_gateway->address()) + ", tunnel client of " + server + ":"
        + std::to_string(port));
    // Started last, when the tunnel it watches is already recorded. If the join above throws, no
    // thread is left running.
    _watchThread = std::thread(&GatewayPresence::watchTunnels, this);
}

GatewayPresence::~GatewayPresence()
{
    {
        // The flag changes under the mutex so that the watch thread cannot miss it between testing
        // it and going to sleep. The join then waits for a check still under way.
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _stopped.notify_all();
    if (_watchThread.joinable())
        _watchThread.join();
}

// The pointer stays owned here and may dangle after the next turn(), which can destroy the
// gateway. It is null while no tunnel is up.
TunnelGateway* GatewayPresence::gateway()
{
    return _gateway && _gateway->isConnected() ? _gateway.get() : nullptr;
}

void GatewayPresence::turn()
{
    if (_gateway)
    {
        // Taking the verdict clears it, so one finding cannot end two tunnels.
        const ServerWatch::Verdict verdict = takeVerdict();
        if (verdict == ServerWatch::TUNNEL_LOST || verdict == ServerWatch::SERVER_GONE || !_gateway->isConnected())
            leave(verdict);
    }
    // After a leave() this can run in the same turn, as only a failed join moves the next attempt
    // into the future.
    if (!_gateway && std::chrono::steady_clock::now() >= _nextJoin)
        join();
    ++_turns;
}

void GatewayPresence::run(std::chrono::milliseconds reportInterval, const std::atomic<bool>& stop)
{
    // The first report is due at once. With no gateway the due time stays put, so a report follows
    // as soon as the tunnel is back.
    auto next = std::chrono::steady_clock::now();
    // The reports carry 43, 56, 69, 82, 95, then 30 and round again.
    uint8_t rssi = 30;
    while (!stop)
    {
        std::this_thread::sleep_for(TURN);
        turn();
        TunnelGateway* current = gateway();
        if (reportInterval.count() <= 0 || !current || std::chrono::steady_clock::now() < next)
            continue;
        next = std::chrono::steady_clock::now() + reportInterval;
        // A window contact opening and closing, heard at varying strength.
        rssi = static_cast<uint8_t>(rssi >= 95 ? 30 : rssi + 13);
        current->gateway().report(
            BusMonitorConstants::ENO_UP, {0x08, 0x00, 0x00, 0x00, 0xD5, rssi, 0x01, 0x82, 0x3A, 0x10});
    }
}

void GatewayPresence::watchTunnels()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopped.wait_for(lock, WATCH_PERIOD, [this] { return _stop; }))
    {
        // Zero means that no tunnel is joined.
        if (_tunnel == 0)
            continue;
        const uint64_t tunnel = _tunnel;
        const ServerWatch::Sockets joined = _joinedSockets;
        ++_checks;
        _checking = true;
        // The check runs unlocked, so turn() never waits for it. It works on the copies taken
        // above.
        lock.unlock();
        const ServerWatch::Verdict verdict = _watch.check(joined);
        lock.lock();
        _checking = false;
        // The tunnel may have been left or replaced during the check. A verdict on tunnel 1 must
        // not end tunnel 2, so it is dropped when the numbers differ.
        if (tunnel == _tunnel)
            _verdict = verdict;
    }
}

void GatewayPresence::watchTunnel(const ServerWatch::Sockets& joined)
{
    // Between a restart and the watch's next check the gateway would still
    // send on its channel, which another client may hold by then: each
    // frame asks the UDP table first.
    _gateway->setSendGuard([this, joined] { return _watch.holds(joined); });
    std::lock_guard<std::mutex> lock(_mutex);
    // Each join gets a new number, by which the watch thread tells a late verdict from a current
    // one.
    _tunnel = ++_joins;
    _joinedSockets = joined;
    _verdict = ServerWatch::UNKNOWN;
}

ServerWatch::Verdict GatewayPresence::takeVerdict()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const ServerWatch::Verdict verdict = _verdict;
    _verdict = ServerWatch::UNKNOWN;
    return verdict;
}

void GatewayPresence::leave(ServerWatch::Verdict verdict)
{
    // Saved before the gateway is destroyed; join() hands it to the next one, so written links and
    // records survive the change of tunnel.
    _state = _gateway->gateway().state();
    if (verdict == ServerWatch::TUNNEL_LOST || verdict == ServerWatch::SERVER_GONE)
    {
        tell(verdict == ServerWatch::SERVER_GONE
                ? "The server went, leaving its tunnel"
                : "The server that held the tunnel was replaced, leaving the tunnel");
        _gateway->abandon();
    }
    // Else the server or the heartbeat ended the tunnel: closing it sends
    // nothing more.
    _gateway.reset();
    // Stops further checks and discards a verdict that came in while the tunnel was being left.
    std::lock_guard<std::mutex> lock(_mutex);
    _tunnel = 0;
    _verdict = ServerWatch::UNKNOWN;
}

void GatewayPresence::join()
{
    // Noted before the tunnel connects: a restart in between then counts as
    // one after the join, and the watch's first check sees it (joinedServer
    // takes those bound after the join when the server was not bound yet).
    const ServerWatch::Sockets sockets = _watch.serverSockets();
    try
    {
        _gateway = std::make_unique<TunnelGateway>(_server, _port, _state);
    }
    catch (const Poco::Exception& exception)
    {
        tell("Joining the server again failed (" + exception.displayText() + "), next try in "
                + std::to_string(_joinWait.count()) + " ms",
            true);
        _nextJoin = std::chrono::steady_clock::now() + _joinWait;
        // The wait doubles with each failure up to LAST_RETRY; a successful join sets it back to
        // FIRST_RETRY.
        _joinWait = std::min(_joinWait * 2, LAST_RETRY);
        return;
    }
    watchTunnel(_watch.joinedServer(sockets));
    _joinWait = FIRST_RETRY;
    tell("Joined the server again at " + addressText(_gateway->address()));
}

void GatewayPresence::tell(const std::string& line, bool failure) const
{
    // An empty callback means silence; calling it would throw.
    if (_say)
        _say(line, failure);
}

} // namespace test
} // namespace ravo2
