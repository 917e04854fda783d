/*
 * Keeps one list of port descriptions per kind and passes on the packets and events of the single
 * port in use. Each refill empties its own list first, so old entries are gone before new ones
 * arrive. setPort links a port's signals to the holder's own; releasePort is the way that also
 * closes the port.
 */
#include "access/core/KnxPortHolder.h"

#include "access/ip/routing/RoutingPortEnumerator.h"
#include "access/ip/tunneling/TunnelingPortEnumerator.h"
#include "access/usb/UsbPortEnumerator.h"

namespace lumora {
namespace access {

KnxPortHolder::KnxPortHolder()
{
    UsbPortEnumerator::setupDeviceFilter();
}

KnxPortHolder::~KnxPortHolder() = default;

void KnxPortHolder::clearUsbPorts() { _usbPorts.clear(); }
void KnxPortHolder::clearManagementPorts() { _managementPorts.clear(); }
void KnxPortHolder::clearRoutingPorts() { _routingPorts.clear(); }
void KnxPortHolder::clearTunnelingPorts() { _tunnelingPorts.clear(); }

void KnxPortHolder::updateUsbPorts()
{
    _usbPorts.clear();
    UsbPortEnumerator::searchUsbPorts(_usbPorts, true);
}

void KnxPortHolder::setRoutingPorts(const std::vector<KnxNetIpDeviceRecord>& records)
{
    _routingPorts.clear();
    RoutingPortEnumerator::createPortDescriptions(records, _routingPorts);
}

void KnxPortHolder::setTunnelingPorts(const std::vector<KnxNetIpDeviceRecord>& records)
{
    _tunnelingPorts.clear();
    TunnelingPortEnumerator::createPortDescriptions(records, _tunnelingPorts);
}

void KnxPortHolder::setManagementPorts(const std::vector<KnxNetIpDeviceRecord>&)
{
}

KnxPortHolder::Descriptions KnxPortHolder::getPortDescriptions() const
{
    Descriptions all;
    for (const Descriptions* list : {&_usbPorts, &_managementPorts, &_tunnelingPorts, &_routingPorts})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

void KnxPortHolder::releasePort()
{
    if (!_port)
        return;
    // Returning false from the handler is a veto: the port stays open, connected and in use.
    if (_closeHandler && !_closeHandler())
        return;
    // Closing comes before disconnecting, so whatever the port signals while it closes still
    // reaches the holder's listeners.
    _port->close();
    _packetConnection.disconnect();
    _eventConnection.disconnect();
    _port.reset();
}

void KnxPortHolder::setPort(const connector::Connector::Ptr& port)
{
    // Needed here because an empty port returns below without assigning new connections.
    _packetConnection.disconnect();
    _eventConnection.disconnect();
    _port = port;
    if (!_port)
        return;
    _packetConnection = _port->getPacketSignal().connect(
        [this](connector::Packet::Ptr packet, int direction) { _packetSignal(packet, direction); });
    _eventConnection = _port->getEventSignal().connect([this](unsigned long event) { _eventSignal(event); });
}

} // namespace access
} // namespace lumora
