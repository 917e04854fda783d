/*
 * Routes packets to the state machine of the partner they belong to. send and receive find the
 * connection address, then handle runs the connection's handleEvent and drops the connection once
 * it is CLOSED. Address 0 means that the packet belongs to no connection, and the layer leaves it
 * alone. Only send opens connections. The map is used without a lock here, so calls must not
 * overlap; its addresses are mirrored in the ProtocolStack through addConnection and
 * removeConnection.
 */
#include "kernel/tl/TransportLayer.h"

#include "kernel/core/KernelException.h"
#include "kernel/core/LayerError.h"
#include "kernel/core/ProtocolStack.h"
#include "knx/cemi/Frame.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace kernel {

namespace {

const uint8_t L_DATA_REQ = knx::cemi::L_Data_Req::MESSAGE_CODE;
const uint8_t L_DATA_IND = knx::cemi::L_Data_Ind::MESSAGE_CODE;
const uint8_t L_DATA_CON = knx::cemi::L_Data_Con::MESSAGE_CODE;

} // namespace

Poco::Logger& TransportLayer::logger()
{
    static Poco::Logger& instance = Poco::Logger::get("knx.kernel.TransportLayer");
    return instance;
}

TransportLayer::TransportLayer(const TransportTimeouts& timeouts) :
    ProtocolLayer("Transport Layer"),
    _timeouts(timeouts)
{
}

TransportLayer::~TransportLayer() = default;

void TransportLayer::start()
{
}

void TransportLayer::stop()
{
    // Failures are caught per connection, so one failed abort does not keep the others from being
    // aborted.
    for (auto& entry : _connections)
    {
        auto packet = std::make_shared<ProtocolPacket>(
            ProtocolPacket::EVENT_TELEGRAM, static_cast<int>(entry.first), ProtocolPacket::DIRECTION_DOWN);
        try
        {
            entry.second->abort(*this, packet);
        }
        catch (Poco::Exception& e)
        {
            logger().error(Poco::format("Aborting connection %04x on stop failed: %s", entry.first, e.displayText()));
        }
        try
        {
            // Only the stack's set is updated here. Calling this layer's own removeConnection
            // would erase the entry that the loop is standing on; the map is cleared after the
            // loop instead.
            getStack().removeConnection(entry.first);
        }
        catch (Poco::Exception&)
        {
            // A layer outside any stack has no connection set to update.
        }
    }
    _connections.clear();
}

void TransportLayer::send(const ProtocolPacket::Ptr& packet)
{
    const unsigned address = connectionAddressOf(*packet);
    // Storing the address in the packet spares later lookups from parsing the telegram again,
    // since connectionAddressOf prefers a preset address.
    packet->setConnectionAddress(static_cast<int>(address));
    if (address == 0)
        return;
    handle(getConnection(address), packet);
}

void TransportLayer::receive(const ProtocolPacket::Ptr& packet)
{
    const unsigned address = connectionAddressOf(*packet);
    packet->setConnectionAddress(static_cast<int>(address));
    if (address == 0)
        return;
    // A partner cannot open a connection from its side: a packet for an unknown address, such as a
    // late telegram after the connection was removed, is marked as ignored. The check also means
    // that getConnection below never creates anything on this path.
    if (_connections.count(address) == 0)
    {
        packet->setError(LAYER_IGNORED, getName());
        return;
    }
    handle(getConnection(address), packet);
}

// Finds the partner's address from either direction. A request to 0x1105 and its confirmation both
// yield their destination 0x1105, while an indication from that device yields its source 0x1105,
// so all three reach the same connection. A preset address wins, and it is the only way for a
// timer event to name its connection. Unreadable or connectionless telegrams give 0.
unsigned TransportLayer::connectionAddressOf(const ProtocolPacket& packet)
{
    if (packet.getConnectionAddress() != 0)
        return static_cast<unsigned>(packet.getConnectionAddress());
    if (packet.getEventType() != ProtocolPacket::EVENT_TELEGRAM)
        return 0;
    try
    {
        knx::cemi::L_Data frame;
        frame.read(packet.getKnxPacketBytes());
        if (!frame.isValid())
            return 0;
        const int kind = frame.getKind();
        // Relies on the connection-oriented kinds lying side by side from KIND_T_DATA_CONNECTED to
        // KIND_T_NAK; a kind numbered between them would be treated as one too.
        if (kind < knx::KIND_T_DATA_CONNECTED || kind > knx::KIND_T_NAK)
            return 0;
        switch (frame.getMessageCode())
        {
        case L_DATA_REQ:
        case L_DATA_CON:
            return frame.getDestination();
        case L_DATA_IND:
            return frame.getSource();
        default:
            return 0;
        }
    }
    catch (Poco::Exception&)
    {
        return 0;
    }
}

// The returned reference points into an object held by the map, so it must not be used after the
// entry is removed.
TransportLayerConnection& TransportLayer::getConnection(unsigned address)
{
    if (_connections.count(address) == 0)
        createConnection(address);
    auto found = _connections.find(address);
    if (found == _connections.end())
        throw Poco::NotFoundException("Get connection failed");
    return *found->second;
}

void TransportLayer::createConnection(unsigned address)
{
    logger().information(Poco::format("Creating connection for %04x", address));
    // Checked before the insertion, so at the limit the exception leaves both the map and the
    // stack's set unchanged.
    if (_connections.size() >= MAX_CONNECTIONS)
    {
        logger().error("Internal connection limit reached, no additional connections can be created");
        throw NoMoreConnectionsException();
    }
    _connections[address] = std::make_shared<TransportLayerConnection>(address, &getStack(), _timeouts);
    getStack().addConnection(address);
}

void TransportLayer::handle(TransportLayerConnection& connection, const ProtocolPacket::Ptr& packet)
{
    connection.handleEvent(*this, packet);
    // Removal comes last because it may destroy the object behind the connection reference. The
    // address is passed by value and stays usable.
    if (connection.getState() == TransportLayerConnection::CLOSED)
        removeConnection(connection.getAddress());
}

void TransportLayer::removeConnection(unsigned address)
{
    auto found = _connections.find(address);
    if (found == _connections.end())
        return;
    logger().information(Poco::format("Removing connection %04x", address));
    // Keep the connection alive until its timers are stopped by its destructor,
    // outside the map.
    std::shared_ptr<TransportLayerConnection> connection = found->second;
    _connections.erase(found);
    // Runs before the local pointer is released, so the stack no longer lists the address when the
    // connection's destructor runs at the end of this method.
    getStack().removeConnection(address);
}

} // namespace kernel
} // namespace lumora
