#ifndef Lumora_Connector_ConnectorNotificationHandler_INCLUDED
#define Lumora_Connector_ConnectorNotificationHandler_INCLUDED

#include "connector/Packet.h"

#include <atomic>

namespace lumora {
namespace connector {

class Connector;

/// Raises a connector's packet and event signals. The connector hands every
/// received packet, sent packet and event to its handler and never raises
/// the signals itself.
///
/// This synchronous handler raises them at once on the reporting thread and
/// ignores its enabled flag; an exception from a slot goes back to the
/// reporter. AsyncConnectorNotificationHandler queues them for a worker.
class ConnectorNotificationHandler
{
public:
    static constexpr int DEFAULT_BATCH_SIZE = 25;

    /// connector is not owned; it owns the handler.
    explicit ConnectorNotificationHandler(Connector& connector);
    virtual ~ConnectorNotificationHandler();

    ConnectorNotificationHandler(const ConnectorNotificationHandler&) = delete;
    ConnectorNotificationHandler& operator=(const ConnectorNotificationHandler&) = delete;

    virtual void setEnabled(bool on);
    virtual void disable();
    virtual bool isEnabled() const;
    /// Values below 1 count as 1.
    virtual void setBatchSize(int size);
    /// Packet signal (packet, 0), then rx packet signal.
    virtual void notifyRx(const Packet::Ptr& packet);
    /// Packet signal (packet, 1), then tx packet signal.
    virtual void notifyTx(const Packet::Ptr& packet);
    /// Event signal.
    virtual void notifyEvent(unsigned long event);
    /// Notification signal (a, b); always synchronous.
    virtual void notifySignal(int a, int b);

protected:
    Connector& connector() { return _connector; }
    int getBatchSize() const { return _batchSize; }
    /// Raises the signals of one packet with its direction; others nothing.
    void deliverPacket(const Packet::Ptr& packet, int direction);

    std::atomic<bool> _enabled{false};
    /// The level last reported through the notification signal.
    int _queueLevel{0};

private:
    Connector& _connector;
    std::atomic<int> _batchSize{DEFAULT_BATCH_SIZE};
};

} // namespace connector
} // namespace lumora

#endif
