#ifndef Mek_Access_MultiAccessPortManager_INCLUDED
#define Mek_Access_MultiAccessPortManager_INCLUDED

// Port management of the user interface.
//
// MultiAccessPortManager   every scanned and user-defined port under an integer id;
//                          open/close by id with veto handlers; port events and packets
//                          as Qt signals; the scan; the settings group "AccessPortManager"
// AccessPortManager        the single-port manager (port holder of the SDK, scan lists)
// MultiAccessPort          the packets of a chosen set of ports merged into one stream
// UserPortSettings         user ports in the settings
// AccessPortToolBar, AccessPortButtonBar, AccessPortSelect*   the bars and selectors
//
// Calling sequence: the tool bar takes instance() on the GUI thread, the scan fills the
// scanned ports (pool thread, taken over on the GUI thread), open(id) opens a port, its
// events and packets arrive on the port's notification thread and leave as Qt signals
// (queued to the GUI), close(id) asks the port's close handler first, shutdown() stores
// the settings once and closes everything.
//
// Threads: slots on the GUI thread; onPortEvent/onPortPacket on each port's notification
// thread, one at a time under the callback mutex; the scan task on Qt's global pool.
// The port lists change on the GUI thread only, under the ports mutex; getAccessPort and
// getAccessPorts take it and may be called from any thread. A scan leaves the old
// scanned ports listed (closed) until its result replaces them in one step.
// Ownership: the manager shares its ports (shared pointers); windows know ports by id.

#include "core/MetaTypes.h"

#include <boost/signals2/connection.hpp>

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mek {

/// The process-wide registry of every KNX interface the program knows (see
/// the layer map above). All slots run on the GUI thread.
class MultiAccessPortManager : public QObject
{
    Q_OBJECT

public:
    using PortMap = std::map<int, ConnectorPtr>;
    using CloseHandler = std::function<bool()>;

    /// The one manager, created on the first call (thread-safe), deleted at exit.
    static MultiAccessPortManager* instance();
    /// Logs "MultiAccessPortManager::shutdown not called" while ports are
    /// still registered, then shuts down (settings stored once); never throws.
    ~MultiAccessPortManager() override;

    /// Starts a scan unless one is running: a second request while a scan
    /// runs throws Poco::IllegalStateException, which the caller reports
    /// (scanError carries only failures of the scan itself).
    virtual void startScan();
    /// A port of that type key made by the port factory, added as a user port.
    virtual int addUserPort(ConnectorPtr port);
    virtual int addUserPort(const QString& portType);
    /// GUI thread only (the reference is not guarded).
    virtual const PortMap& scannedPorts() const;
    /// The port of that id (scanned first, then user); empty, or
    /// Poco::Exception "Unable to get access port" when throwIfMissing.
    virtual ConnectorPtr getAccessPort(int portId, bool throwIfMissing) const;

    /// GUI thread only (the reference is not guarded).
    const PortMap& userPorts() const { return _userPorts; }
    /// Scanned and user ports by id, copied under the ports mutex (any thread).
    PortMap getAccessPorts() const;
    /// A user port recreated from a stored description (its "port.type" decides the kind).
    int addUserPort(const lumora::utility::PropertyCollection& description);
    void setCloseHandler(int portId, const CloseHandler& handler);
    void removeCloseHandler(int portId);
    /// GUI thread: the type keys that scans started from now on leave out; a
    /// running scan keeps the set it started with.
    void setExcludedPortTypes(const std::vector<std::string>& types);
    /// GUI thread: whether the next scan may scan the type key.
    bool isPortTypeEnabled(const std::string& type) const;
    const QStringList& blacklist() const { return _blacklist; }
    bool isScanning() const;
    /// Stores the settings (first call only), waits for a running scan,
    /// closes (handlers asked) and releases all ports.
    void shutdown();

public slots:
    void onScan();
    void open(int portId);
    bool isOpen(int portId);
    void close(int portId);
    void close();
    bool removeUserPort(int portId);
    void removeUserPorts();
    void onScanFinished();
    void onKeyingEvent(int event, std::string keyringId);

signals:
    void scanProgress(int progress);
    void scanFinished();
    void scanError(QString error);
    void updated();
    void userPortAdded(int portId);
    void userPortRemoved();
    void opening(int portId);
    void opened(int portId);
    void opened(int portId, bool isOpen);
    void closing(int portId);
    void closed(int portId);
    void terminated(int portId);
    void propertyModified(int portId);
    void packetIndication(int portId, PacketPtr packet, int direction);

protected:
    /// Loads the user ports and the blacklist from the settings; see instance().
    MultiAccessPortManager();

    /// Writes "mek.port_id" and "mek.port_type_description" with their attributes.
    static void writePortProperties(lumora::connector::Connector& port, int portId);
    void onPortEvent(int portId, unsigned long event);
    void onPortPacket(int portId, PacketPtr packet, int direction);

    using ScanJob = std::function<void()>;
    /// The scan's jobs (pool thread), each filling description lists of the
    /// single-port manager: the KNXnet/IP search and the USB enumeration for
    /// the types enabled when the scan started; lists of the others are
    /// cleared at once.
    virtual std::vector<ScanJob> scanJobs();
    /// A new port of the type for a found description (pool thread).
    virtual ConnectorPtr createScannedPort(const std::string& type);

private:
    using ConnectionPtr = std::unique_ptr<boost::signals2::scoped_connection>;

    void connectPacket(int portId, const ConnectorPtr& port);
    void connectEvents(int portId, const ConnectorPtr& port);
    void disconnectPort(int portId);
    void disconnectAll();
    void loadSettings();
    void storeSettings();
    void raiseBusState(int portId, const char* text);
    /// The scan task body (pool thread): fills _scanResult.
    void runScan();

    /// Pool thread, in the scan: whether the running scan scans the type key.
    bool isScannedType(const std::string& type) const;

    std::atomic<int> _nextPortId{0};
    std::set<std::string> _excludedPortTypes;      // GUI thread
    // The running scan's copy of the excluded types: written by startScan
    // before the task starts, read only by the task. A tool bar built while a
    // scan runs changes the set above, never this one.
    std::set<std::string> _scanExcludedPortTypes;
    QFutureWatcher<void> _scanWatcher;
    PortMap _scanResult;
    mutable std::mutex _portsMutex;  // guards changes of the two lists and their reads off the GUI thread
    PortMap _scannedPorts;
    PortMap _userPorts;
    std::map<int, CloseHandler> _closeHandlers;
    std::map<int, ConnectionPtr> _packetConnections;
    std::map<int, ConnectionPtr> _eventConnections;
    std::mutex _callbackMutex;
    QStringList _blacklist;
    boost::signals2::scoped_connection _keyringConnection;
    bool _settingsStored = false;
    bool _scanPending = false;  // from startScan until its result is taken over
};

/// A port of the type key made by the port factory (not registered anywhere).
ConnectorPtr createAccessPort(const std::string& type);
/// The type keys the port factory offers, in the factory's order.
std::vector<std::string> getAccessPortTypes();

} // namespace mek

#endif
