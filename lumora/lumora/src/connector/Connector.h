#ifndef Lumora_Connector_Connector_INCLUDED
#define Lumora_Connector_Connector_INCLUDED

// The connector layer.
//
// Packet                  bytes plus own properties; TagPacket (comment row); PacketFactory
// Connector               base of ports, stacks and layers: open/close with numbered events,
//                         typed properties with read-only checks, five signals
// ConnectorNotificationHandler       raises a connector's signals on the reporting thread
// AsyncConnectorNotificationHandler  queues them for a worker of the shared pool (the default)
// QueueConnector          adds a transmit thread, a receive thread and scoped receive queues
// ScopedQueueConnectorRxQueue        collects a queue connector's received packets for a waiter
// PacketQueue, PacketNotification    the queues that feed the worker threads
// CallbackThread, CallbackThreadManager, ActiveFunction   the worker threads
//
// Calling sequence:
//   open   -> event 1 opening -> openImpl -> event 2 opened   (event 0 error when openImpl throws)
//   close  -> event 3 closing -> closeImpl -> event 4 closed -> notification off
//             (a failure of any step leaves the state where the close had got to)
//   send   -> txImpl (caller's thread, or "QueueConnector Tx" while the transmit thread runs)
//             -> the subclass reports what it sent with notifyTx
//   receive thread "QueueConnector Rx" -> rxImpl -> notifyRx -> scoped receive queues,
//             then stamp (time, description) -> handler -> packet/rx signals
//   property written -> event 12 (unless a ScopedEventBlocker holds it back)
//
// Threads: open, close and property writes run on the caller's thread under the
// connector mutex (open/close) or the collection's mutex (properties). Signals
// are raised by the notification handler: with the default asynchronous
// handler on its pool worker, one notification at a time, without any
// connector lock held; slots must not assume the reporting thread.
//
// Ownership: connectors are shared (Connector::Ptr). A connector owns its
// handler, packet factory and worker threads; a layer owns the connector
// below it and reaches the one above only through signals or weak pointers.
// Scoped receive queues are owned by the waiting caller and must not outlive
// their queue connector.

#include "connector/ConnectorNotificationHandler.h"
#include "connector/Packet.h"
#include "connector/PacketFactory.h"
#include "utility/PropertyCollection.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lumora {
namespace connector {

/// Base of everything that sends and receives packets. A connector is a
/// property collection whose properties configure and describe it
/// ("port.type", "last_error_code", "last_error_message" and the subclass's
/// own). Subclasses fill openImpl, closeImpl, isOpenImpl, send, receive and
/// the other hooks; this class keeps the state, the event sequence, error
/// recording, read-only checks and packet stamping.
///
/// Locks: the connector mutex (recursive) serialises open, close, isOpen and
/// reinitializeAfterReset; the collection's mutex guards properties and is
/// held while event 12 is raised. notifyRx, notifyTx and notifyEvent take
/// neither and may be called from any thread.
class Connector : public utility::PropertyCollection
{
public:
    using Ptr = std::shared_ptr<Connector>;
    using PacketSignal = boost::signals2::signal<void(Packet::Ptr, int)>;
    using PacketOnlySignal = boost::signals2::signal<void(Packet::Ptr)>;
    using EventSignal = boost::signals2::signal<void(unsigned long)>;
    using NotificationSignal = boost::signals2::signal<void(int, int)>;

    enum State
    {
        STATE_OPENING = 0,
        STATE_OPEN = 1,
        STATE_CLOSING = 2,
        STATE_CLOSED = 3
    };

    /// Event numbers raised by this class; ports raise further ones.
    static constexpr unsigned long EVENT_ERROR = 0;
    static constexpr unsigned long EVENT_OPENING = 1;
    static constexpr unsigned long EVENT_OPENED = 2;
    static constexpr unsigned long EVENT_CLOSING = 3;
    static constexpr unsigned long EVENT_CLOSED = 4;
    static constexpr unsigned long EVENT_PROPERTIES_CHANGED = 12;

    /// Closed, no handler yet; writes the base properties.
    Connector();
    /// Disables and deletes the handler. Does not close: subclasses close
    /// their connection in their own destructors.
    ~Connector() override;

    /// Opens unless open: events 1 and 2 around openImpl. A Poco::Exception
    /// is logged ("Open failed: %s"), recorded (setLastErrorAndRethrow) and
    /// rethrown with its own type; the state stays opening.
    virtual void open();
    /// Closes when open: state closing, event 3, closeImpl, state closed
    /// (open flag false), event 4, then disables the handler unless kept
    /// (setKeepNotificationAfterClose). A failure in any of these steps (in
    /// closeImpl, or thrown by a slot of event 3 or 4 through a synchronous
    /// handler) ends the close there: the state and the open flag stay as
    /// that step left them (closing after a failed closeImpl, closed after a
    /// failed event 4), no further event is raised and the handler stays
    /// enabled, so a later close tries again while isOpenImpl still reports
    /// open. A Poco::Exception is logged ("error close %s"), recorded
    /// (setLastErrorAndRethrow) and rethrown with its own type; any other
    /// failure is logged the same way once per kind and passes on unchanged.
    virtual void close();
    /// isOpenImpl under the connector mutex, cached as the open flag.
    virtual bool isOpen();
    /// Drops the packet; subclasses transmit.
    virtual void send(Packet::Ptr packet);
    /// An empty pointer; queue connectors return received packets.
    virtual Packet::Ptr receive();
    virtual Packet::Ptr receive(int timeoutMs);
    virtual void clearRxQueue();
    virtual void clearTxQueue();
    /// "Connector"; ports and stacks name their interface.
    virtual std::string getDescription() const;
    /// setProperty, but Poco::Exception "The property %s is read only" for a
    /// key whose "ro" attribute is true. The user interface writes this way.
    virtual void setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value);
    /// Inserts the keys that describe the configuration ("port.type").
    virtual void getConfigurationKeys(std::set<std::string>& keys) const;
    /// Stamps the packet and hands it to the handler as received.
    virtual void notifyRx(Packet::Ptr packet);
    /// Stamps the packet and hands it to the handler as sent.
    virtual void notifyTx(Packet::Ptr packet);
    /// Hands the event to the handler.
    virtual void notifyEvent(unsigned long event);
    /// The packet factory's create.
    virtual Packet::Ptr createPacket(const unsigned char* data, std::size_t length);
    /// Removes every value (attributes stay) and writes the base properties.
    virtual void resetProperties();
    /// Appends one description per present interface of the kind; nothing here.
    virtual void enumerate(std::vector<utility::PropertyCollection>& interfaces);
    /// KNX ports write their layer again; nothing here.
    virtual void reinitialize();
    /// KNX ports choose protocol and layer of the interface; nothing here.
    virtual void negotiateProtocolAndLayer();

    /// The handler, creating the asynchronous one (disabled) when there is
    /// none. The reference stays valid until the handler is replaced or the
    /// connector goes.
    ConnectorNotificationHandler& getNotificationHandler();
    /// Replaces the handler. The old one is deleted (which disables it) once
    /// the last notification that is handing it something has returned.
    void setNotificationHandler(std::unique_ptr<ConnectorNotificationHandler> handler);
    void enableNotification(bool on);
    void disableNotification();
    bool isNotificationEnabled();
    void setKeepNotificationAfterClose(bool keep);

    /// "port.type" as text; Poco::NotFoundException when absent.
    std::string getPortType() const;
    int getState() const;

    PacketSignal& getPacketSignal() { return _packetSignal; }
    PacketOnlySignal& getRxPacketSignal() { return _rxPacketSignal; }
    PacketOnlySignal& getTxPacketSignal() { return _txPacketSignal; }
    EventSignal& getEventSignal() { return _eventSignal; }
    NotificationSignal& getNotificationSignal() { return _notificationSignal; }

    /// When packet properties are enabled: the time now and, unless one is
    /// set, this connector's description.
    void stampPacket(const Packet::Ptr& packet);
    /// Records code (1 for 0) and display text in "last_error_code" and
    /// "last_error_message", raises event 0, rethrows with the own type.
    [[noreturn]] void setLastErrorAndRethrow(Poco::Exception& exception);
    /// When open: reinitialize under the connector mutex. Called by a KNX
    /// port when its interface reports a reset.
    void reinitializeAfterReset();

protected:
    void setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value) override;
    virtual void openImpl();
    virtual void closeImpl();
    virtual bool isOpenImpl();

    std::recursive_mutex& connectorMutex() { return _connectorMutex; }

private:
    friend class ScopedEventBlocker;

    void initProperties();
    void tracePacket(const Packet::Ptr& packet, const char* direction);
    /// The handler or null; never creates one.
    std::shared_ptr<ConnectorNotificationHandler> findNotificationHandler() const;
    /// The handler, created on first use; shared with the caller for the
    /// duration of one notification.
    std::shared_ptr<ConnectorNotificationHandler> notificationHandler();

    std::recursive_mutex _connectorMutex;
    std::shared_ptr<PacketFactory> _packetFactory;
    PacketSignal _packetSignal;
    PacketOnlySignal _rxPacketSignal;
    PacketOnlySignal _txPacketSignal;
    EventSignal _eventSignal;
    NotificationSignal _notificationSignal;
    std::atomic<bool> _propertyEvents{true};
    std::atomic<bool> _keepNotificationAfterClose{false};
    std::atomic<bool> _open{false};
    std::atomic<int> _state{STATE_CLOSED};
    /// Serialises creating and replacing the handler.
    std::mutex _handlerMutex;
    /// Owned; read and written only through std::atomic_load/atomic_store,
    /// because every notifying thread reads it without the mutex.
    std::shared_ptr<ConnectorNotificationHandler> _handler;
};

/// The shared pointer under which connectors cross into the user interface.
using ConnectorPtr = Connector::Ptr;

} // namespace connector
} // namespace lumora

#endif
