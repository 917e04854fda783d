#ifndef Lumora_Connector_QueueConnector_INCLUDED
#define Lumora_Connector_QueueConnector_INCLUDED

#include "connector/ActiveFunction.h"
#include "connector/Connector.h"
#include "connector/PacketQueue.h"

#include <Poco/Mutex.h>

#include <vector>

namespace lumora {
namespace connector {

/// The connector every port, stack and transport derives from: a transmit
/// path (txImpl on the caller's thread, or the "QueueConnector Tx" thread
/// while it is switched on), a receive thread ("QueueConnector Rx") that
/// calls rxImpl over and over, and scoped receive queues.
///
/// Transmit queue: send pushes (any thread) while the transmit thread is on,
/// the transmit thread pops; at most 255 packets wait, further ones are
/// dropped. Packets left when the thread stops stay queued for the next
/// start unless clearTxQueue empties the queue.
/// Receive: rxImpl runs on the receive thread and reports with notifyRx;
/// notifyRx may also be called by receive threads of connectors below. It
/// offers the packet to every registered scoped queue (at most 255 unread
/// each), then stamps it and hands it to the notification handler.
///
/// Shutdown: closeImpl stops the receive thread, then the transmit thread.
/// A derived class that starts threads must stop them (close) in its own
/// destructor: once it is gone, its txImpl and rxImpl cannot be called.
/// Log texts go to "lumora.connector.QueueConnector".
class QueueConnector : public Connector
{
public:
    static constexpr int DEFAULT_MAX_QUEUE_SIZE = 255;

    /// No thread started.
    QueueConnector();
    /// Stops both threads (waiting for a running pass); registered scoped
    /// queues must already be gone.
    ~QueueConnector() override;

    /// txImpl at once on the caller's thread (its Poco::Exception is logged
    /// and thrown on), or, while the transmit thread is on, queued without
    /// waiting. Reports nothing itself: txImpl reports with notifyTx.
    void send(Packet::Ptr packet) override;
    /// The next packet of the own receive queue, waiting as long as it takes.
    Packet::Ptr receive() override;
    /// The next packet, or Poco::TimeoutException (no message) after timeoutMs.
    Packet::Ptr receive(int timeoutMs) override;
    void clearRxQueue() override;
    void clearTxQueue() override;
    /// Nothing for an empty packet; else to every scoped queue, then the
    /// connector's notifyRx.
    void notifyRx(Packet::Ptr packet) override;

    /// Switches asynchronous sending on and starts the transmit thread.
    virtual void startTxThread(int waitIntervalMs);
    /// Switches asynchronous sending off and stops the transmit thread.
    virtual void stopTxThread();
    virtual void startRxThread(int waitIntervalMs);
    virtual void stopRxThread();

protected:
    void closeImpl() override;
    /// Transmits one packet. Default: warning, packet dropped.
    virtual void txImpl(Packet::Ptr packet);
    /// Receives what there is and reports it with notifyRx. Exceptions that
    /// escape end the receive thread, so implementations catch their own.
    /// With nothing to receive it waits a bounded time by itself: the receive
    /// thread calls it again at once, without a yield in between.
    /// Default: warning, then a 1000 ms sleep.
    virtual void rxImpl();

    /// waitAndPop on queue: the packet, or when none came within timeoutMs
    /// an empty pointer or Poco::TimeoutException (throwOnTimeout).
    static Packet::Ptr popPacket(PacketQueue& queue, int timeoutMs, bool throwOnTimeout);
    /// Pushes the packet with its direction unless queue holds the maximum.
    void enqueue(PacketQueue& queue, const Packet::Ptr& packet, int direction);
    PacketQueue& rxQueue() { return _rxQueue; }
    PacketQueue& txQueue() { return _txQueue; }

private:
    friend class ScopedQueueConnectorRxQueue;

    void txThread();
    void stopThreads();

    PacketQueue _rxQueue;
    PacketQueue _txQueue;
    std::vector<PacketQueue*> _scopedQueues;
    bool _asyncTx{false};
    const int _maxQueueSize{DEFAULT_MAX_QUEUE_SIZE};
    ActiveFunction _txFunction;
    ActiveFunction _rxFunction;
    Poco::Mutex _mutex;
};

} // namespace connector
} // namespace lumora

#endif
