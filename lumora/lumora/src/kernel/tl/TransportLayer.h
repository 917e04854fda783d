#ifndef Lumora_Kernel_TransportLayer_INCLUDED
#define Lumora_Kernel_TransportLayer_INCLUDED

#include "kernel/core/ProtocolLayer.h"
#include "kernel/tl/TransportLayerConnection.h"
#include "kernel/tl/TransportTimeouts.h"

#include <map>
#include <memory>

namespace Poco {
class Logger;
}

namespace lumora {
namespace kernel {

/// The client side of the KNX connection-oriented transport layer: one
/// TransportLayerConnection per partner address (at most 100), created by
/// the first connection-oriented telegram that goes down and removed once
/// its state machine is Closed. Group, broadcast and T_Data_Individual
/// telegrams pass untouched in both directions. Logs on
/// "knx.kernel.TransportLayer".
///
/// send, receive and the connections' actions run on the stack's event
/// thread; stop on the thread that stops the stack, after the event thread
/// has ended. The connection map has no lock of its own.
class TransportLayer : public ProtocolLayer
{
public:
    static constexpr std::size_t MAX_CONNECTIONS = 100;

    explicit TransportLayer(const TransportTimeouts& timeouts = TransportTimeouts());
    ~TransportLayer() override;

    /// Nothing.
    void start() override;
    /// Aborts every connection (T_Disconnect down, T_Disconnect L_Data.ind
    /// up), then empties the map.
    void stop() override;
    /// A connection-oriented telegram (or timer event) drives the state
    /// machine of its partner, creating the connection when absent;
    /// NoMoreConnectionsException (0x3009) past 100 connections.
    void send(const ProtocolPacket::Ptr& packet) override;
    /// A connection-oriented telegram of a known partner drives its state
    /// machine; one of an unknown partner is consumed ("Ignored", 0x3003).
    void receive(const ProtocolPacket::Ptr& packet) override;

    /// Number of open (not Closed) connections.
    std::size_t getConnectionCount() const { return _connections.size(); }

    /// The partner address of a packet: its own when set; 0 for a timer
    /// event without one; for a valid cEMI telegram of kinds 4 to 8 the
    /// destination of an L_Data.req or .con and the source of an
    /// L_Data.ind; else 0 (the packet passes untouched).
    static unsigned connectionAddressOf(const ProtocolPacket& packet);

    /// "knx.kernel.TransportLayer", shared by the layer and its connections.
    static Poco::Logger& logger();

private:
    TransportLayerConnection& getConnection(unsigned address);
    void createConnection(unsigned address);
    void handle(TransportLayerConnection& connection, const ProtocolPacket::Ptr& packet);
    void removeConnection(unsigned address);

    const TransportTimeouts _timeouts;
    std::map<unsigned, std::shared_ptr<TransportLayerConnection>> _connections;
};

} // namespace kernel
} // namespace lumora

#endif
