#ifndef Lumora_Connector_ScopedQueueConnectorRxQueue_INCLUDED
#define Lumora_Connector_ScopedQueueConnectorRxQueue_INCLUDED

#include "connector/Connector.h"
#include "connector/PacketQueue.h"

namespace lumora {
namespace connector {

class QueueConnector;

/// Collects the packets that a queue connector reports as received while a
/// caller waits for an answer: from construction to destruction it sees
/// every packet passed to its owner's notifyRx (the same shared object, in
/// order, at most 255 unread; no sent packets, no events).
///
/// Construct it before sending the request so that no answer is missed,
/// read it with receive and a timeout on the waiting thread, and let it go
/// out of scope. The owner fills it on its receive threads, under the
/// owner's mutex, which registration and removal take as well. The owner
/// must outlive the queue. It needs no opening.
class ScopedQueueConnectorRxQueue : public Connector
{
public:
    /// Registers with owner (not owned).
    explicit ScopedQueueConnectorRxQueue(QueueConnector& owner);
    /// Unregisters; the owner no longer writes the queue afterwards.
    ~ScopedQueueConnectorRxQueue() override;

    /// The owner's send.
    void send(Packet::Ptr packet) override;
    /// The next collected packet, waiting as long as it takes.
    Packet::Ptr receive() override;
    /// The next collected packet, or Poco::TimeoutException (no message).
    Packet::Ptr receive(int timeoutMs) override;

private:
    QueueConnector& _owner;
    PacketQueue _queue;
};

} // namespace connector
} // namespace lumora

#endif
