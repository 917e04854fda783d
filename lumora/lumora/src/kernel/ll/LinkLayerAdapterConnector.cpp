/*
 * Stands between a source connector and the listeners of this one. txImpl sends directly into the
 * source, while the source's packet and event signals come back through onPacket and onEvent.
 * Reports of sent packets pass unfiltered, but received packets have to get past rfReceptionFilter
 * first.
 */
#include "kernel/ll/LinkLayerAdapterConnector.h"

#include "access/core/KnxPacket.h"
#include "connector/PacketNotification.h"
#include "kernel/core/KernelException.h"
#include "kernel/core/LayerError.h"
#include "kernel/ll/RfReceptionFilter.h"

namespace lumora {
namespace kernel {

LinkLayerAdapterConnector::LinkLayerAdapterConnector(connector::QueueConnector& sourceAdapter) :
    _sourceAdapter(&sourceAdapter, [](connector::QueueConnector*) {})
{
    connectSource();
}

LinkLayerAdapterConnector::~LinkLayerAdapterConnector()
{
    // The port's notification thread may be inside onPacket right now.
    _slotGuard.close();
    _packetConnection.disconnect();
    _eventConnection.disconnect();
    _sourceAdapter.reset();
}

void LinkLayerAdapterConnector::connectSource()
{
    // The old connections go first; otherwise old and new slots would both be live for a moment
    // and a packet could be delivered twice.
    _packetConnection.disconnect();
    _eventConnection.disconnect();
    if (!_sourceAdapter)
        return;
    _packetConnection = _slotGuard.connect(_sourceAdapter->getPacketSignal(),
        [this](connector::Packet::Ptr packet, int direction) { onPacket(packet, direction); });
    _eventConnection = _slotGuard.connect(_sourceAdapter->getEventSignal(),
        [this](unsigned long event) { onEvent(event); });
}

std::string LinkLayerAdapterConnector::getDescription() const
{
    return _sourceAdapter ? _sourceAdapter->getDescription() : std::string();
}

void LinkLayerAdapterConnector::txImpl(connector::Packet::Ptr packet)
{
    if (!_sourceAdapter)
        throw KernelException("Source adapter not set", LAYER_PROTOCOL_ERROR);
    _sourceAdapter->send(packet);
}

void LinkLayerAdapterConnector::onPacket(const connector::Packet::Ptr& packet, int direction)
{
    if (direction == connector::PacketNotification::DIRECTION_TX)
    {
        notifyTx(packet);
        return;
    }
    access::KnxPacket::Ptr knxPacket = connector::castPacket<access::KnxPacket>(packet, false);
    // A packet that is no KnxPacket leaves knxPacket null, which the filter accepts; it is
    // delivered below, but without the event.
    if (!rfReceptionFilter(knxPacket, _sourceAdapter.get()))
        return;
    notifyRx(packet);
    if (knxPacket)
        notifyEvent(EVENT_TELEGRAM_RECEIVED);
}

void LinkLayerAdapterConnector::onEvent(unsigned long event)
{
    // The source raises this event before the filter has had its say here. Passing it on would
    // announce refused telegrams and announce accepted ones twice, as onPacket raises its own.
    if (event != EVENT_TELEGRAM_RECEIVED)
        notifyEvent(event);
}

} // namespace kernel
} // namespace lumora
