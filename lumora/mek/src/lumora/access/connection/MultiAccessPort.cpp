/*
 * Merges the packets of a chosen set of ports into one stream. Ports are looked up by id in the
 * multi-port manager, and each is held together with a scoped connection to its packet signal;
 * dropping that connection ends the delivery. Packets meet in onPacket, where one mutex serializes
 * them.
 */
#include "lumora/access/connection/MultiAccessPort.h"

#include "lumora/access/connection/MultiAccessPortManager.h"

#include <Poco/Exception.h>

namespace mek {

MultiAccessPort::MultiAccessPort() : QObject(nullptr)
{
    registerMetaTypes();
}

MultiAccessPort::~MultiAccessPort()
{
    // Members are destroyed in reverse order of declaration, so without this the mutex and the
    // callback would go while ports are still connected to onPacket.
    _connections.clear();
}

void MultiAccessPort::setPacketCallback(const PacketCallback& callback)
{
    // Under the lock, so that a packet in flight never sees a half-replaced callback.
    std::lock_guard<std::mutex> lock(_mutex);
    _packetCallback = callback;
}

void MultiAccessPort::addAccessPort(int portId)
{
    try
    {
        ConnectorPtr port = MultiAccessPortManager::instance()->getAccessPort(portId, true);
        _ports[portId] = port;
        // Ends the old subscription of an id added twice before the new one starts, so that no
        // packet comes through both.
        _connections.erase(portId);
        _connections[portId] = std::make_unique<boost::signals2::scoped_connection>(
            port->getPacketSignal().connect([this](PacketPtr packet, int direction) { onPacket(packet, direction); }));
    }
    catch (...)
    {
        emit error("Invalid Access Port Index");
    }
}

void MultiAccessPort::removeAccessPort(int portId)
{
    try
    {
        _connections.erase(portId);
        if (_ports.erase(portId) == 0)
            throw Poco::Exception("Unable to find access port");
    }
    catch (const Poco::Exception& e)
    {
        emit error(QString::fromStdString(e.displayText()));
    }
}

void MultiAccessPort::clearAccessPorts()
{
    _connections.clear();
    _ports.clear();
}

ConnectorPtr MultiAccessPort::getOpenAccessPort(bool throwIfNone) const
{
    for (const auto& entry : _ports)
        if (entry.second->isOpen())
            return entry.second;
    if (throwIfNone)
        throw Poco::Exception("Unable to find an open access port");
    return ConnectorPtr();
}

bool MultiAccessPort::hasOpenAccessPort() const
{
    return static_cast<bool>(getOpenAccessPort(false));
}

void MultiAccessPort::onPacket(PacketPtr packet, int direction)
{
    // Held while the callback runs: the callback must not call setPacketCallback, which would wait
    // for the same mutex forever.
    std::lock_guard<std::mutex> lock(_mutex);
    if (_packetCallback)
        _packetCallback(packet, direction);
    else
        emit packetIndication(packet, direction);
}

} // namespace mek
