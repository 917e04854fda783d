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
    void leaveRemoteMode();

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
};

#endif
