#ifndef Lumora_Connector_AsyncConnectorNotificationHandler_INCLUDED
#define Lumora_Connector_AsyncConnectorNotificationHandler_INCLUDED

#include "connector/CallbackThread.h"
#include "connector/CallbackThreadManager.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/PacketQueue.h"

#include <atomic>

namespace lumora {
namespace connector {

/// The handler a connector creates for itself: it queues notifications and
/// raises the connector's signals on a worker of the shared pool
/// ("AsyncConnectorNotificationHandler"), so a port's receive thread does not
/// wait for the application's slots.
///
/// Queue protocol: any thread pushes (notifyRx, notifyTx, notifyEvent) while
/// enabled, and nothing is queued while disabled; only the worker pops and
/// raises the signals, one notification at a time, in queue order, at most
/// batch-size items per pass, waiting 100 ms at a time while the queue is
/// empty. The queue level is reported through the connector's notification
/// signal (now, was) at each multiple of the batch size, and (0, was) when a
/// backlog is gone. A slot that throws is logged and delivery goes on.
///
/// setEnabled(false) waits up to 1000 ms for the queued notifications to be
/// delivered (so a close's "closing" and "closed" events reach the
/// observers), then stops the worker; what is still queued stays queued and
/// is delivered first after the next enable. setEnabled is not locked:
/// one thread at a time (the connector calls it under its mutex).
class AsyncConnectorNotificationHandler : public ConnectorNotificationHandler
{
public:
    /// Disabled; the worker is not started.
    explicit AsyncConnectorNotificationHandler(Connector& connector);
    /// Disables, then releases the worker and the queue (undelivered items
    /// are dropped unseen).
    ~AsyncConnectorNotificationHandler() override;

    void setEnabled(bool on) override;
    void notifyRx(const Packet::Ptr& packet) override;
    void notifyTx(const Packet::Ptr& packet) override;
    void notifyEvent(unsigned long event) override;

    /// Number of queued notifications.
    std::size_t getQueueSize() const;

private:
    void onSignal(const PacketNotification& item);
    void processQueue();
    void processBatch();
    void reportLevel(int now, int was);
    void drain();

    PacketQueue _queue;
    CallbackThread _worker;
    CallbackThreadManager _workerManager;
    std::atomic<bool> _drainRequested{false};
    std::atomic<bool> _drained{false};
};

} // namespace connector
} // namespace lumora

#endif
