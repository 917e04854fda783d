/*
 * Turns what a connector reports into calls on that connector's own signals, on the thread that
 * reports it. Received and sent packets share one path, deliverPacket, which chooses the signals
 * by direction; events and number pairs go straight to their signal.
 */
#include "connector/ConnectorNotificationHandler.h"

#include "connector/Connector.h"
#include "connector/PacketNotification.h"

namespace lumora {
namespace connector {

ConnectorNotificationHandler::ConnectorNotificationHandler(Connector& connector) :
    _connector(connector)
{
}

ConnectorNotificationHandler::~ConnectorNotificationHandler()
{
    // Stored directly, since the derived part is already gone here and a virtual setEnabled would
    // no longer reach an override.
    _enabled = false;
}

void ConnectorNotificationHandler::setEnabled(bool on)
{
    _enabled = on;
}

void ConnectorNotificationHandler::disable()
{
    // Goes through the virtual setEnabled, so a subclass that overrides only that one is still
    // told.
    setEnabled(false);
}

bool ConnectorNotificationHandler::isEnabled() const
{
    return _enabled;
}

void ConnectorNotificationHandler::setBatchSize(int size)
{
    // The batch size divides the queue level; 0 would crash the worker.
    _batchSize = size < 1 ? 1 : size;
}

void ConnectorNotificationHandler::notifyRx(const Packet::Ptr& packet)
{
    deliverPacket(packet, PacketNotification::DIRECTION_RX);
}

void ConnectorNotificationHandler::notifyTx(const Packet::Ptr& packet)
{
    deliverPacket(packet, PacketNotification::DIRECTION_TX);
}

void ConnectorNotificationHandler::notifyEvent(unsigned long event)
{
    _connector.getEventSignal()(event);
}

void ConnectorNotificationHandler::notifySignal(int a, int b)
{
    _connector.getNotificationSignal()(a, b);
}

void ConnectorNotificationHandler::deliverPacket(const Packet::Ptr& packet, int direction)
{
    if (direction == PacketNotification::DIRECTION_RX)
    {
        // The signal for both directions comes first; a slot that throws here ends the call before
        // the direction's own signal is raised.
        _connector.getPacketSignal()(packet, direction);
        _connector.getRxPacketSignal()(packet);
    }
    else if (direction == PacketNotification::DIRECTION_TX)
    {
        _connector.getPacketSignal()(packet, direction);
        _connector.getTxPacketSignal()(packet);
    }
}

} // namespace connector
} // namespace lumora
