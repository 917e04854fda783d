#include "support/TunnelGateway.h"

#include "access/core/KnxPacket.h"
#include "access/ip/tunneling/TunnelingConnector.h"
#include "support/CemiTelegrams.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>


namespace ravo2 {
namespace test {

namespace cemi = lumora::test::cemi;

namespace {

constexpr uint8_t HOST_PROTOCOL_UDP = 1;

Poco::Logger& logger()
{
    return Poco::Logger::get("ravo2.test.TunnelGateway");
}

} // namespace

TunnelGateway::TunnelGateway(const std::string& server, uint16_t port, GatewayState state)
    : _tunnel(std::make_shared<lumora::access::TunnelingConnector>())
{
    _tunnel->storeConnectionParameters(server, server, port, HOST_PROTOCOL_UDP, false);
    _tunnel->open();
    _gateway = std::make_shared<GatewaySimulator>(_tunnel->getTunnelIndividualAddress(), std::move(state));
    _gateway->setSender([this](const Bytes& frame) { sendToBus(frame); });
    _received = _slotGuard.connect(_tunnel->getRxPacketSignal(), [this](const lumora::connector::Packet::Ptr& packet) {
        if (!std::dynamic_pointer_cast<lumora::access::KnxPacket>(packet))
            return;
        const Bytes frame = packet->getBuffer();
        if (cemi::messageCode(frame) != cemi::L_DATA_IND)
            return;  // our own confirmations
        // A tunnel that connected again may have another address.
        _gateway->setAddress(_tunnel->getTunnelIndividualAddress());
        for (const Bytes& answer : _gateway->receive(frame))
            sendToBus(answer);
    });
}

TunnelGateway::~TunnelGateway()
{
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(_sendMutex);
        lost = !maySend();
    }
    if (lost)
    {
        // The goodbye would carry the channel to the client that holds it now.
        abandon();
        return;
    }
    _slotGuard.close();
    _received.disconnect();
    _gateway->setSender(nullptr);
    try
    {
        _tunnel->close();
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("Closing the gateway's tunnel failed: %s", exception.displayText());
    }
}

bool TunnelGateway::isConnected() const
{
    return _tunnel->isConnected();
}

uint8_t TunnelGateway::channel() const
{
    return _tunnel->getChannelId();
}

void TunnelGateway::abandon()
{
    _slotGuard.close();
    _received.disconnect();
    _gateway->setSender(nullptr);
    _tunnel->stopHeartbeat();
    // Not connected, the close sends no DISCONNECT_REQUEST: it stops the
    // receive thread and closes the socket.
    _tunnel->markDisconnected();
    try
    {
        _tunnel->close();
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("Leaving the gateway's tunnel failed: %s", exception.displayText());
    }
}

void TunnelGateway::setSendGuard(std::function<bool()> stillHeld)
{
    std::lock_guard<std::mutex> lock(_sendMutex);
    _stillHeld = std::move(stillHeld);
}

bool TunnelGateway::maySend()
{
    if (!_channelLost && _stillHeld && !_stillHeld())
    {
        _channelLost = true;
        logger().information("The server no longer holds the gateway's tunnel: nothing more is sent through it");
    }
    return !_channelLost;
}

void TunnelGateway::sendToBus(const Bytes& frame)
{
    // The simulator writes its frames as received ones; through a tunnel they
    // are requests.
    Bytes request = frame;
    request.at(0) = cemi::L_DATA_REQ;
    try
    {
        std::lock_guard<std::mutex> lock(_sendMutex);
        // Asked under the lock, just before the frame goes: a restart that
        // the guard has not seen yet can fall only between the two.
        if (!maySend())
            return;
        _tunnel->send(std::make_shared<lumora::access::KnxPacket>(request));
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("The gateway could not send through its tunnel: %s", exception.displayText());
    }
}

} // namespace test
} // namespace ravo2
