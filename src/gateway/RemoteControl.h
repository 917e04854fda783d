#ifndef Solvane_Gateway_RemoteControl_INCLUDED
#define Solvane_Gateway_RemoteControl_INCLUDED

// The session with one gateway.
//
// RemoteControl binds a KNX port to its own kernel manager and service port,
// validates the device at the remote image's individual address, enters
// remote-control mode (remote command REMOTE_MODE/ENTER on object 6), keeps
// it alive every keep-alive interval from a POCO timer thread, switches the
// gateway's bus monitor on and turns its reports into Qt signals, and drives
// selection and learn modes. A remote command that the gateway refuses
// (return code 0) is an error like a missing answer. The property ids and
// command bytes are the gateway's map (ravo2/GatewayProperties.h).
//
// The configuration transfer (reads into the remote image, writes from the
// reference model, copies and comparisons between the two models) is the
// ConfigurationTransfer that the session owns; its operations here pass
// straight to it and keep their names, so callers see one session object.
// The session adds what a transfer step needs of the session itself: the
// delete-all-links command before the links are read again, and the device
// restart (restartDevice) that ends the write sequence and an ID base write:
//   writeSecureDevices -> writeChannelLinks -> writeChannelSecurity -> restartDevice
//
// Threads (which thread calls what):
// - a pool thread of the link documents' step runner (SessionStepRunner,
//   one step of a session at a time): everything that sends to the gateway
//   or waits for it: startSession, validateDevice, readProgModeAddress,
//   switchProgMode, the transfer's reads and writes, restartDevice (with its
//   restart wait), writeIdBase, deleteAllLinks, selectChannel, the learn
//   operations, sendLink, and stopSession (Stop, a failed keep-alive, the
//   interface going while the session is in remote mode);
// - the GUI thread: setServicePort/releaseServicePort, only between the
//   link documents' operations (the step runner holds them back while an
//   operation is in progress, so no step sees the session let go of its
//   port under it; the session has left remote mode
//   by then, except when a document is destroyed in remote mode without
//   having been closed: its release then leaves remote mode on the GUI
//   thread); the models, flags and comparisons for display, also during a
//   step. The port itself belongs to the port manager, which may close it
//   under a running step (the user closes the interface): that step's
//   requests then fail with the port's error, the step ends with it, and
//   the session lets go of the port after it;
// - the keep-alive timer's thread (POCO's default pool): keepAlive; its
//   failure reaches the link document as terminated(), queued;
// - a notification worker of the port (the thread that raises its received
//   packets, not its receive thread): onBusMonitorReport, through the
//   bus-monitor decoder; learnOk(), learnFailed() and busMonitorIndication()
//   are emitted there and reach the widgets queued.
// The step runner is what keeps the operations that change the session's
// state (start, stop, restart, learn, select, binding) from running beside
// each other; the session itself takes no lock for them. What other threads
// touch meanwhile is guarded:
// - the service port pointer, under _portMutex: every user (a step, the
//   keep-alive) works on its own copy, so a release between steps does not
//   pull the port from under a keep-alive;
// - remote mode, learn mode, bus monitor and the selected channel are
//   atomics: the notification worker clears learn mode, the other threads
//   read the flags;
// - the keep-alive timer is started and stopped only by a step or the GUI
//   thread, never from its own callback, one at a time (_keepAliveMutex);
//   stopping waits for a running keep-alive;
// - the models are the transfer's (see ConfigurationTransfer.h);
// - a remote command and the wait for its answer, under _commandMutex:
//   every waiting service sees every answer of the gateway, and the answer
//   to a remote command tells only the property, so a keep-alive waits
//   while a step's command waits for its answer, and the other way round.
//   No timer is stopped under it (stopping waits for a keep-alive).
// Beyond that no lock is held while a service waits for the gateway:
// services wait on their own queues, so a keep-alive may run beside a
// step's read or write.
//
// Ownership: a link document owns its session (shared with the widgets
// that show it). The session owns its QObject children, the link documents'
// step runner among them, and deletes them first when it goes, before
// anything a running step uses. Nothing the session's steps hold (tasks,
// callbacks) owns the session.
//
// Signals: Boost signals where the receiver runs on the emitting thread
// itself (servicePortChanged, and the transfer's notifications passed on as
// they come: a step's own task counts the channels read on its pool thread,
// which has no event loop to deliver a queued Qt signal); Qt signals for the
// session events the widgets show. Both are emitted synchronously on the
// thread that causes them; the Qt ones reach GUI receivers queued when that
// is a step's, the timer's or the port's thread.

#include "gateway/ConfigurationTransfer.h"
#include "gateway/DeviceModel.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/BusMonitor.h"

#include "core/MetaTypes.h"

#include "kernel/core/KernelManager.h"
#include "services/ServicePort.h"
#include "utility/PropertyCollection.h"

#include <Poco/Timer.h>

#include <QObject>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <memory>
#include <mutex>

namespace lumora {
namespace access {
class KnxPort;
}
} // namespace lumora

class RemoteControl : public QObject
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<RemoteControl>;

    static constexpr uint8_t REMOTE_OBJECT_INDEX = ravo2::property::OBJECT_INDEX;
    static constexpr uint8_t REMOTE_COMMAND_PROPERTY = ravo2::property::REMOTE_COMMAND;

    boost::signals2::signal<void()> servicePortChanged;
    boost::signals2::signal<void()> referenceModelChanged;
    boost::signals2::signal<void(unsigned int)> channelConfigurationRead;
    boost::signals2::signal<void(unsigned int)> secureDeviceCopied;
    boost::signals2::signal<void(unsigned int)> channelSecurityCopied;

    /// How often the program's sessions tell the gateway that they are
    /// still there (the gateway's remote mode ends without it).
    static constexpr int KEEP_ALIVE_INTERVAL_MS = 10000;

    explicit RemoteControl(QObject* parent = nullptr, int keepAliveIntervalMs = KEEP_ALIVE_INTERVAL_MS);
    ~RemoteControl() override;

    /// Binds port (a second one is ignored while one is bound); null releases.
    void setServicePort(const std::shared_ptr<lumora::access::KnxPort>& port);
    void releaseServicePort();
    bool isOpen() const;
    /// Poco::Exception "The Remote Connection is not open" when unbound.
    lumora::services::ServicePort::Ptr servicePort() const;

    /// Manufacturer code and device configuration into the remote image (the transfer's reads).
    void readManufacturer(bool force);
    void readDeviceConfiguration(bool force);
    /// Throws on the first failed check; emits validated(true) otherwise.
    bool validateDevice();
    bool isKnownApplication() const;

    /// One remote command; service errors and a refusal pass to the caller.
    void sendRemoteCommand(uint8_t command, uint8_t parameter);
    void startSession();
    void stopSession();
    // The session's flags: plain reads that cannot fail, from any thread.
    bool isRemoteMode() const noexcept { return _remoteMode; }
    bool isLearnMode() const noexcept { return _learnMode; }
    bool isBusMonitorOn() const noexcept { return _busMonitorOn; }
    int selectedChannel() const noexcept { return _selectedChannel; }
    void selectChannel(int channel);
    void keepAlive(Poco::Timer& timer);
    void startKeepAliveTimer();
    /// The period of keepAlive while the session runs (ms).
    int keepAliveIntervalMs() const noexcept { return static_cast<int>(_keepAliveIntervalMs); }
    void enterLearnModeAdd();
    void enterLearnModeDelete();
    void leaveLearnMode();
    void sendLink(uint8_t slot);
    void enableBusMonitor();
    void onBusMonitorReport(const lumora::utility::PropertyCollection& report);
    uint16_t readProgModeAddress();
    void switchProgMode(uint16_t individualAddress);

    // The session's part of the configuration transfer.

    /// Restart (type 0), wait, remote mode and bus monitor on again when they
    /// were, read again, refreshModel(). Every failure passes to the caller
    /// (then no refreshModel()); a failed restart telegram restarts the
    /// keep-alive of a running session first; a gateway that refuses remote
    /// mode or its bus monitor afterwards ends the session (terminated(),
    /// queued). Blocks the calling thread (a step's) for the restart wait.
    void restartDevice();
    /// Sets byte 2 of the ID base and restarts; nothing when it is unchanged.
    /// Poco::RangeException when the remote image's ID base was not read
    /// (shorter than 3 bytes); nothing is sent then.
    void writeIdBase(uint8_t subId);
    /// Command (4, 1) for the selected channel, reads its links again and
    /// copies them into the reference model; linksChanged.
    void deleteAllLinks();
    /// How long restartDevice waits for the gateway (4000 ms; tests shorten it).
    void setRestartWait(int milliseconds) { _restartWaitMs = milliseconds; }

    // The configuration transfer's operations (ConfigurationTransfer.h says
    // what each does). Reads without a bound port do nothing; the operations
    // that run a service without testing for a port first throw "The Remote
    // Connection is not open".

    void readDeviceInfo(bool force);
    void readSerialNumber(bool force);
    void readDownloadCounter(bool force);
    void readVersion(bool force);
    void readDeviceName(bool force);
    std::string readDeviceNameProperty();
    void readIdBase(bool force);
    void readRemainingCycles(bool force);
    void readConfiguration();
    void readChannelConfiguration(bool all);
    Channel::Ptr readChannel(std::size_t index);
    void readChannelLinks(std::size_t channel, bool force);
    void readValues(bool force);
    ChannelSecurity readChannelSecurity(std::size_t channel);
    void readSecureDevices(bool force);
    SecureDeviceData::Ptr readSecureDevice(std::size_t index);
    bool deviceChanged();

    void writeChannelLinks();
    void writeChannelSecurity();
    void writeSecureDevices();

    DeviceModel::Ptr model(int index) const;
    void setModel(const DeviceModel::Ptr& model, int index);
    void setIndividualAddress(uint16_t address);
    uint16_t individualAddress() const;
    void setReferenceLinks(std::size_t channel, const std::vector<Channel::Link>& links);

    uint32_t appId() const;
    std::vector<uint8_t> idBase() const;
    Channel::Ptr channel(std::size_t index) const;
    std::vector<Channel::Ptr> channels() const;
    std::vector<Channel::Link> channelLinks(std::size_t index) const;
    std::size_t channelCount() const;
    uint8_t remainingCycles() const;
    std::vector<SecureDeviceData::Ptr> secureDevices() const;

    void copyIdBaseToReference();
    void copyDeviceInfoToReference();
    void copyDeviceConfigurationToReference();
    void copyLinksToReference();
    void copyRemainingCyclesToReference();
    void copyChannelSecurityToReference();
    void copySecureDevicesToReference();

    bool isModified() const;
    bool isLinkModified(std::size_t channel, std::size_t slot) const;
    bool isChannelKeyModified(std::size_t channel) const;
    bool isChannelRlcModified(std::size_t channel) const;
    bool secureDevicesDiffer() const;
    bool isSecureDeviceModified(std::size_t index) const;
    bool isSecureDeviceKeyModified(std::size_t index) const;
    bool isSecureDeviceRlcModified(std::size_t index) const;
    bool isSecureDeviceSlfModified(std::size_t index) const;
    uint8_t indexOfSecureDevice(const std::vector<uint8_t>& enoId) const;

signals:
    void connected();
    void disconnected();
    void terminated();
    void duplicateLink(int channel, int offset);
    void channelsAdded(int maxChannels);
    void configChanged(int channel);
    void linksChanged(int channel);
    void learnFailed();
    void learnOk();
    void busMonitorIndication(lumora::utility::PropertyCollection propertyCollection);
    void validated(bool configured);
    void changeProgress(int progress);
    void refreshModel();
    void deviceNameChanged(std::string deviceName);

private:
    /// The session's own error: translated text ("RemoteControl"), code 0.
    [[noreturn]] static void fail(const char* text);
    void leaveRemoteMode();
    /// The bound service port or null, without throwing.
    lumora::services::ServicePort::Ptr boundPort() const;

    void stopKeepAliveTimer();

    const long _keepAliveIntervalMs;
    std::mutex _keepAliveMutex;  // a step and the GUI thread may start or stop the timer
    std::mutex _commandMutex;  // one remote command and its answer at a time (a step's, the keep-alive's)
    Poco::Timer _keepAliveTimer;
    mutable std::mutex _portMutex;
    lumora::services::ServicePort::Ptr _servicePort;
    lumora::kernel::KernelManager _kernelManager;
    boost::signals2::connection _reportConnection;
    ravo2::BusMonitor _busMonitorDecoder;
    std::atomic<int> _selectedChannel{0};
    std::atomic<bool> _remoteMode{false};
    std::atomic<bool> _learnMode{false};
    std::atomic<bool> _busMonitorOn{false};
    std::atomic<int> _restartWaitMs{4000};
    // Last, so it is destroyed first: it takes the port through boundPort().
    ConfigurationTransfer _transfer;
};

#endif
