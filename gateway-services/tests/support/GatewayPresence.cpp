#include "support/GatewayPresence.h"

#include "ravo2/BusMonitorConstants.h"
#include "support/TunnelGateway.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <thread>

namespace ravo2 {
namespace test {

namespace {

std::string addressText(uint16_t address)
{
    return std::to_string(address >> 12) + "." + std::to_string(address >> 8 & 0x0F) + "." + std::to_string(address & 0xFF);
}

} // namespace

constexpr std::chrono::milliseconds GatewayPresence::FIRST_RETRY;
constexpr std::chrono::milliseconds GatewayPresence::LAST_RETRY;
constexpr std::chrono::milliseconds GatewayPresence::WATCH_PERIOD;
constexpr std::chrono::milliseconds GatewayPresence::TURN;

GatewayPresence::GatewayPresence(const std::string& server, uint16_t port, Say say) :
    _server(server), _port(port), _say(std::move(say)), _watch(server, port),
    _gateway(std::make_unique<TunnelGateway>(server, port))
{
    ++_joins;
    tell("Simulated gateway at " + addressText(_gateway->address()) + ", tunnel client of " + server + ":"
        + std::to_string(port));
}

GatewayPresence::~GatewayPresence() = default;

TunnelGateway* GatewayPresence::gateway()
{
    return _gateway && _gateway->isConnected() ? _gateway.get() : nullptr;
}

void GatewayPresence::turn()
{
    watch();
    ++_turns;
}

void GatewayPresence::run(std::chrono::milliseconds reportInterval, const std::atomic<bool>& stop)
{
    auto next = std::chrono::steady_clock::now();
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
        current->gateway().report(BusMonitorConstants::ENO_UP, {0x08, 0x00, 0x00, 0x00, 0xD5, rssi, 0x01, 0x82, 0x3A, 0x10});
    }
}

void GatewayPresence::watch()
{
    const auto now = std::chrono::steady_clock::now();
    if (_gateway && now >= _nextWatch)
    {
        _nextWatch = now + WATCH_PERIOD;
        if (_gateway->isConnected())
        {
            ++_checks;
            _checking = true;
            const ServerWatch::Verdict verdict = _watch.check(*_gateway);
            _checking = false;
            if (verdict == ServerWatch::TUNNEL_HELD || verdict == ServerWatch::NO_ANSWER)
                return;
            tell(verdict == ServerWatch::SERVER_GONE
                    ? "The server went, leaving its tunnel"
                    : "The server no longer holds the tunnel's channel for the gateway, leaving the tunnel");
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

void GatewayPresence::join()
{
    try
    {
        _gateway = std::make_unique<TunnelGateway>(_server, _port, _state);
        ++_joins;
        _joinWait = FIRST_RETRY;
        tell("Joined the server again at " + addressText(_gateway->address()));
    }
    catch (const Poco::Exception& exception)
    {
        tell("Joining the server again failed (" + exception.displayText() + "), next try in "
                + std::to_string(_joinWait.count()) + " ms",
            true);
        _nextJoin = std::chrono::steady_clock::now() + _joinWait;
        _joinWait = std::min(_joinWait * 2, LAST_RETRY);
    }
}

void GatewayPresence::tell(const std::string& line, bool failure) const
{
    if (_say)
        _say(line, failure);
}

} // namespace test
} // namespace ravo2
