#ifndef Lumora_Kernel_ProtocolStack_INCLUDED
#define Lumora_Kernel_ProtocolStack_INCLUDED

// The kernel: the protocol stack through which services reach a KNX device
// over transport connections.
//
// ProtocolStack      queue connector owning the ordered layers and the event thread
// KernelManager      the stack the service port sends through: connect, send, wait for L_Data.con
// ProtocolLayer      base of the layers; owns the layer below, weak link to the one above
// ProtocolPacket     envelope of one telegram or timer event: direction, error, done event
// TransportLayer     (tl/) connection-oriented transport layer, one TransportLayerConnection
//                    state machine per partner with connection and acknowledgement timers
// LinkLayer          (ll/) bottom layer: sends into the port's KnxStack, listens to its
//                    received packets, drops RF repetitions and foreign RF telegrams
// LinkLayerAdapterConnector  (ll/) the same RF filtering in front of a port without kernel
//
// Calling sequence:
//   setKnxPort(port) -> LinkLayer + TransportLayer added, port stack's local transport off
//   start -> event thread "Protocol Stack Event Queue", layers started bottom to top
//   send (caller's thread) -> txImpl: ProtocolPacket posted, caller blocks on its done event
//     event thread: TransportLayer::send -> LinkLayer::send -> KnxStack::send -> KnxPort
//     -> notifyTx (reported as sent) -> done; a layer error is thrown to the caller
//   port receives -> KnxStack -> rx signal (stack's notification worker) -> LinkLayer::onReceive
//     -> filtered, posted (never waits) -> event thread: LinkLayer::receive ->
//     TransportLayer::receive -> notifyRx (scoped receive queues, rx signal)
//   transport timers (shared pool) -> postPacket of a timer event -> event thread
//   stop -> sends refused, event thread ended, layers stopped bottom to top (the
//     transport layer aborts its connections), waiting senders released
//
// Threads: only the event thread runs the layers' send and receive. Callers
// block in send; the connection set is shared under its own lock.
// Ownership: the stack owns its layers; a layer owns the one below and
// knows the stack by plain pointer; the link layer shares the port.

#include "connector/ActiveFunction.h"
#include "connector/PacketQueue.h"
#include "connector/QueueConnector.h"
#include "kernel/core/ProtocolLayer.h"
#include "kernel/core/ProtocolPacket.h"
#include "kernel/tl/TransportTimeouts.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lumora {
namespace access {
class KnxPort;
}
namespace kernel {

/// A queue connector whose sent KnxPackets travel down through an ordered
/// list of protocol layers and whose received telegrams travel up through
/// the same layers, all on one event thread. Logs on "knx.kernel.ProtocolStack".
///
/// Event queue: txImpl (caller's threads), the link layer's receive
/// callback and the transport timers push; the event thread pops, one
/// packet at a time, and always signals the packet done, whatever a layer
/// throws. Shutdown: stop refuses new sends, stops the event thread, stops
/// the layers, then releases every packet still queued with an error.
class ProtocolStack : public connector::QueueConnector
{
public:
    using Ptr = std::shared_ptr<ProtocolStack>;

    /// Empty layer list and connection set; event thread not started.
    ProtocolStack();
    /// As stop.
    ~ProtocolStack() override;

    /// Appends layer on top; Poco::NullPointerException "protocolLayer" for null.
    void addLayer(const ProtocolLayer::Ptr& layer);
    /// Builds the kernel's layers on port: a LinkLayer, and with
    /// withTransportLayer a TransportLayer above it (the port's KnxStack
    /// then passes connection-oriented telegrams through); without it the
    /// port's KnxStack handles connections locally. Before start only.
    /// Poco::NullPointerException when the port or its KnxStack is missing.
    void setKnxPort(const std::shared_ptr<access::KnxPort>& port, bool withTransportLayer,
        const TransportTimeouts& timeouts = TransportTimeouts());

    /// Notifications on; NoLayersDefinedException (0x3007) without layers;
    /// else the event thread, then every layer's start bottom to top.
    void start();
    /// See the class comment. The stack is empty afterwards and can be
    /// built and started again.
    void stop();
    bool isStarted() const;

    /// Queues packet for the event thread and returns at once; any thread.
    void postPacket(const ProtocolPacket::Ptr& packet);

    void addConnection(unsigned address);
    bool hasConnection(unsigned address) const;
    void removeConnection(unsigned address);
    bool isWithoutTransportLayer() const { return !_withTransportLayer; }

    /// "ProtocolStack".
    std::string getDescription() const override;

protected:
    /// Blocks until packet has passed the layers; throws PacketException
    /// (0x3008) for a packet that is no KnxPacket, KernelException "Protocol
    /// stack is not started" (0x3000) while stopped, and the layer error
    /// (throwLayerError) of a packet that a layer failed. "Ignored" (0x3003)
    /// is success.
    void txImpl(connector::Packet::Ptr packet) override;

private:
    void eventQueueThread();
    void runPass(const ProtocolPacket::Ptr& packet);
    void dispatch(const ProtocolPacket::Ptr& packet);
    void sendDown(const ProtocolPacket::Ptr& packet);
    void receiveUp(const ProtocolPacket::Ptr& packet);
    void releaseQueuedPackets();

    std::set<unsigned> _connections;
    mutable std::mutex _connectionMutex;
    std::vector<ProtocolLayer::Ptr> _layers;
    std::atomic<bool> _withTransportLayer{true};
    connector::PacketQueue _eventQueue;
    /// Guards the running flag against a send racing a stop.
    std::mutex _runMutex;
    bool _running{false};
    /// Held for every dispatched packet, so stop never detaches layers under a running pass.
    std::mutex _dispatchMutex;
    connector::ActiveFunction _eventThread;
};

} // namespace kernel
} // namespace lumora

#endif
