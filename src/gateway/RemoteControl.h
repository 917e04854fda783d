#ifndef Solvane_Gateway_RemoteControl_INCLUDED
#define Solvane_Gateway_RemoteControl_INCLUDED

// The session with one gateway.
//
// RemoteControl binds a KNX port to its own kernel manager and service port,
// validates the device at the remote image's individual address, enters
// remote-control mode (remote command 0/1 on object 6, property 155), keeps
// it alive every keep-alive interval from a POCO timer thread, switches the
// gateway's bus monitor on and turns its reports into Qt signals, and drives
// selection and learn modes. A remote command that the gateway refuses
// (return code 0) is an error like a missing answer.
//
// Models: 0 the remote image (what was read from the gateway), 1 the
// reference model (the link document's own configuration, may be null).
//
// Configuration transfer: every read lands in the remote image and, unless
// forced, skips what the image already knows (so a repeated step causes no
// bus traffic); every write sends the reference model's values, copies what
// the gateway took into the remote image, and the write sequence ends with
// restartDevice, which reads again what a restart may change:
//   writeSecureDevices -> writeChannelLinks -> writeChannelSecurity -> restartDevice
// Service errors pass to the caller and end the operation at the failing
// item; what was read or written before stays in the models.
//
// Threads: the link document's pool tasks, the GUI thread, the timer thread
// (keepAlive) and the port's receive thread (onBusMonitorReport) call in;
// the class takes no lock of its own, services wait on their own queues.

#include "gateway/DeviceModel.h"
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

    static constexpr uint8_t REMOTE_OBJECT_INDEX = 6;
    static constexpr uint8_t REMOTE_COMMAND_PROPERTY = 155;

    boost::signals2::signal<void()> servicePortChanged;
    boost::signals2::signal<void()> referenceModelChanged;
    boost::signals2::signal<void(unsigned int)> channelConfigurationRead;
    boost::signals2::signal<void(unsigned int)> secureDeviceCopied;
    boost::signals2::signal<void(unsigned int)> channelSecurityCopied;

    explicit RemoteControl(QObject* parent = nullptr, int keepAliveIntervalMs = 10000);
    ~RemoteControl() override;

    /// Binds port (a second one is ignored while one is bound); null releases.
    void setServicePort(const std::shared_ptr<lumora::access::KnxPort>& port);
    void releaseServicePort();
    bool isOpen() const;
    /// Poco::Exception "The Remote Connection is not open" when unbound.
    lumora::services::ServicePort::Ptr servicePort() const;

    void readManufacturer(bool force);
    void readDeviceConfiguration(bool force);
    /// Throws on the first failed check; emits validated(true) otherwise.
    bool validateDevice();
    bool isKnownApplication() const;

    /// One remote command; service errors and a refusal pass to the caller.
    void sendRemoteCommand(uint8_t command, uint8_t parameter);
    void startSession();
    void stopSession();
    bool isRemoteMode() const { return _remoteMode; }
    bool isLearnMode() const { return _learnMode; }
    bool isBusMonitorOn() const { return _busMonitorOn; }
    int selectedChannel() const { return _selectedChannel; }
    void selectChannel(int channel);
    void keepAlive(Poco::Timer& timer);
    void startKeepAliveTimer();
    void enterLearnModeAdd();
    void enterLearnModeDelete();
    void leaveLearnMode();
    void sendLink(uint8_t slot);
    void enableBusMonitor();
    void onBusMonitorReport(const lumora::utility::PropertyCollection& report);
    uint16_t readProgModeAddress();
    void switchProgMode(uint16_t individualAddress);

    // Configuration transfer (see the map above). Reads without a bound
    // port do nothing; the operations that run a service without testing
    // for a port first throw "The Remote Connection is not open".

    /// Serial number, manufacturer, device configuration, download counter, version.
    void readDeviceInfo(bool force);
    /// Poco::Exception "Remote Device did not respond (PID_SERIAL_NUMBER)"
    /// when the reply is not 6 bytes; the stored value is then unchanged.
    void readSerialNumber(bool force);
    /// Security-capable applications only (else nothing, even forced).
    void readDownloadCounter(bool force);
    void readVersion(bool force);
    /// Emits deviceNameChanged with the stored name.
    void readDeviceName(bool force);
    /// The gateway's name property (30 bytes, cut at the first zero byte).
    std::string readDeviceNameProperty();
    /// NegativeResponseException when the reply is not 4 bytes.
    void readIdBase(bool force);
    /// Unforced only while the image holds 255 (not read);
    /// NegativeResponseException when the reply is not 1 byte.
    void readRemainingCycles(bool force);
    /// Device configuration, name, ID base and every unread channel.
    void readConfiguration();
    /// Every channel (all) or the unread ones; channelConfigurationRead per channel.
    void readChannelConfiguration(bool all);
    /// A new channel from the gateway (not installed). An answer that lacks
    /// an attribute the channel's mode needs is outside input:
    /// lumora::services::DeviceErrorException "Datatype size error: <attribute>".
    Channel::Ptr readChannel(std::size_t index);
    /// Reads when forced or a slot has no value yet, and the channel has slots.
    void readChannelLinks(std::size_t channel, bool force);
    /// Links of every channel, channel security data, secure devices.
    void readValues(bool force);
    ChannelSecurity readChannelSecurity(std::size_t channel);
    void readSecureDevices(bool force);
    SecureDeviceData::Ptr readSecureDevice(std::size_t index);
    /// True without a reference model, for an application without download
    /// counter, or when serial number or download counter differ.
    bool deviceChanged();

    /// The links of every sensor or actuator-with-links channel that differ
    /// (four values: the reference's first four slots, free slots after
    /// them); the remote image takes the values written to its existing
    /// slots. linksChanged(i) and changeProgress(2) per written channel.
    void writeChannelLinks();
    /// Rolling code and key of every channel where they differ.
    void writeChannelSecurity();
    /// Clears the gateway's list when it holds more entries, then writes
    /// every differing entry. Nothing when the reference model carries no
    /// secure-device list (DeviceModel::hasSecureDeviceList).
    void writeSecureDevices();
    /// Sets byte 2 of the ID base and restarts; nothing when it is unchanged.
    /// Poco::RangeException when the remote image's ID base was not read
    /// (shorter than 3 bytes); nothing is sent then.
    void writeIdBase(uint8_t subId);
    /// Restart (type 0), wait, remote mode and bus monitor on again when they
    /// were, read again, refreshModel(). Every failure passes to the caller
    /// (then no refreshModel()); a failed restart telegram restarts the
    /// keep-alive of a running session first. Blocks the calling thread for
    /// the restart wait.
    void restartDevice();
    /// Command (4, 1) for the selected channel, reads its links again and
    /// copies them into the reference model; linksChanged.
    void deleteAllLinks();
    /// How long restartDevice waits for the gateway (4000 ms; tests shorten it).
    void setRestartWait(int milliseconds) { _restartWaitMs = milliseconds; }

    /// 0 the remote image, 1 the reference model (may be null), else null.
    DeviceModel::Ptr model(int index) const;
    /// 0 replaces the remote image, 1 the reference model
    /// (referenceModelChanged when it is another object); else nothing.
    void setModel(const DeviceModel::Ptr& model, int index);
    /// In the remote image and, when there is one, the reference model.
    void setIndividualAddress(uint16_t address);
    uint16_t individualAddress() const;
    /// When the reference model has the channel, its slots become links.
    void setReferenceLinks(std::size_t channel, const std::vector<Channel::Link>& links);

    // The remote image (no bus traffic; channel indexes modulo 256).
    uint32_t appId() const;
    std::vector<uint8_t> idBase() const;
    Channel::Ptr channel(std::size_t index) const;
    std::vector<Channel::Ptr> channels() const;
    /// Poco::Exception "Channel out of range" when the channel does not exist.
    std::vector<Channel::Link> channelLinks(std::size_t index) const;
    std::size_t channelCount() const;
    uint8_t remainingCycles() const;
    std::vector<SecureDeviceData::Ptr> secureDevices() const;

    // Copies from the remote image into the reference model (nothing
    // without a reference model).
    void copyIdBaseToReference();
    void copyDeviceInfoToReference();
    void copyDeviceConfigurationToReference();
    void copyLinksToReference();
    void copyRemainingCyclesToReference();
    void copyChannelSecurityToReference();
    void copySecureDevicesToReference();

    // Where the two models differ; every per-item test is true when either
    // model lacks the item or there is no reference model.
    bool isModified() const;
    /// Poco::Exception "Link offset out of range" for a slot beyond equal counts.
    bool isLinkModified(std::size_t channel, std::size_t slot) const;
    bool isChannelKeyModified(std::size_t channel) const;
    bool isChannelRlcModified(std::size_t channel) const;
    bool secureDevicesDiffer() const;
    bool isSecureDeviceModified(std::size_t index) const;
    bool isSecureDeviceKeyModified(std::size_t index) const;
    bool isSecureDeviceRlcModified(std::size_t index) const;
    bool isSecureDeviceSlfModified(std::size_t index) const;
    /// The first remote secure device with this EnOcean id; 0xFF when none.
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
    // The remote commands (command byte) and the parameters of command 0.
    static constexpr uint8_t CMD_REMOTE_MODE = 0;
    static constexpr uint8_t CMD_SELECT_CHANNEL = 1;
    static constexpr uint8_t CMD_LEARN_ADD = 2;
    static constexpr uint8_t CMD_LEARN_DELETE = 3;
    static constexpr uint8_t CMD_DELETE_ALL_LINKS = 4;
    static constexpr uint8_t CMD_LEAVE_LEARN = 5;
    static constexpr uint8_t CMD_BUS_MONITOR = 225;
    static constexpr uint8_t REMOTE_LEAVE = 0;
    static constexpr uint8_t REMOTE_ENTER = 1;
    static constexpr uint8_t REMOTE_KEEP_ALIVE = 2;

    /// The session's own error: translated text ("RemoteControl"), code 0.
    [[noreturn]] static void fail(const char* text);
    void leaveRemoteMode();
    /// Property value read of the remote image's address: the answer's bytes.
    std::vector<uint8_t> readPropertyData(uint8_t objectIndex, uint8_t propertyId, uint8_t elements, uint16_t start);
    /// readChannel, installed in the remote image; channelConfigurationRead.
    void readAndInstallChannel(std::size_t index);
    bool securityCapableApplication() const;
    bool securityCapableVersion() const;

    Poco::Timer _keepAliveTimer;
    lumora::services::ServicePort::Ptr _servicePort;
    lumora::kernel::KernelManager _kernelManager;
    boost::signals2::connection _reportConnection;
    ravo2::BusMonitor _busMonitorDecoder;
    std::atomic<int> _selectedChannel{0};
    std::atomic<bool> _remoteMode{false};
    std::atomic<bool> _learnMode{false};
    std::atomic<bool> _busMonitorOn{false};
    DeviceModel::Ptr _remoteImage;
    DeviceModel::Ptr _referenceModel;
    std::atomic<int> _restartWaitMs{4000};
};

#endif
