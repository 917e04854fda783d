#ifndef Solvane_Gateway_ConfigurationTransfer_INCLUDED
#define Solvane_Gateway_ConfigurationTransfer_INCLUDED

// The configuration transfer between one gateway and its two models.
//
// Models: 0 the remote image (what was read from the gateway), 1 the
// reference model (the link document's own configuration, may be null).
// Every read lands in the remote image and, unless forced, skips what the
// image already knows (so a repeated step causes no bus traffic); every
// write sends the reference model's values and copies what the gateway took
// into the remote image. The copies move remote values into the reference
// model; the "is modified" tests compare the two.
//
// The session (RemoteControl) owns one transfer and hands it the service
// port through a port source; the transfer sends no remote command and
// knows nothing of remote mode, keep-alive or bus monitor. Where a write
// needs the gateway restarted (ID base) or a command first (delete all
// links), the session runs that part and calls the transfer around it.
// The write sequence of the link document is
//   writeSecureDevices -> writeChannelLinks -> writeChannelSecurity -> (session) restart
// Service errors pass to the caller and end the operation at the failing
// item; what was read or written before stays in the models.
//
// Threads:
// - a pool thread of the link documents' step runner (SessionStepRunner,
//   one step of a session at a time) runs every read and write, the copies
//   a step makes (refresh, Base ID, learn report) and the reads after a
//   restart or a deletion of links;
// - the GUI thread runs the copies and the model replacements of the link
//   document between steps (conflicts, load, reset of links), and reads the
//   models and comparisons for display, also while a step runs;
// - the keep-alive timer's thread reads individualAddress() for every
//   keep-alive command; the session reads it when it switches the bus
//   monitor on.
// Locked: the two model pointers, under the transfer's own mutex; every
// operation copies the pointers it needs at its start, so a model replaced
// meanwhile takes effect with the next operation. The models' contents are
// guarded by the models' own locks (DeviceModel, Channel). No lock is held
// over a service: a read waits for the gateway for seconds, and the GUI
// thread must never wait for it. Two reads or writes never run at once: the
// step runner runs one step at a time; the transfer does not check it.
//
// Signals: Boost signals only, fired synchronously on the calling thread
// (a pool thread during a step); RemoteControl passes them on as its own.

#include "gateway/DeviceModel.h"

#include "services/ServicePort.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ConfigurationTransfer
{
public:
    /// The bound service port, or null while none is bound.
    using PortSource = std::function<lumora::services::ServicePort::Ptr()>;

    boost::signals2::signal<void()> referenceModelChanged;
    boost::signals2::signal<void(unsigned int)> channelConfigurationRead;
    boost::signals2::signal<void(unsigned int)> secureDeviceCopied;
    boost::signals2::signal<void(unsigned int)> channelSecurityCopied;
    boost::signals2::signal<void(int)> linksChanged;
    boost::signals2::signal<void(int)> changeProgress;
    boost::signals2::signal<void(std::string)> deviceNameChanged;

    explicit ConfigurationTransfer(PortSource portSource);
    ConfigurationTransfer(const ConfigurationTransfer&) = delete;
    ConfigurationTransfer& operator=(const ConfigurationTransfer&) = delete;

    // Reads. Reads without a bound port do nothing; the operations that run
    // a service without testing for a port first throw "The Remote
    // Connection is not open".

    /// Poco::Exception "Remote Device did not respond (PID_MANUFACTURER_ID)"
    /// when the reply is not 2 bytes.
    void readManufacturer(bool force);
    /// Channel count, application id and application version.
    void readDeviceConfiguration(bool force);
    /// Serial number, manufacturer, device configuration, download counter, version.
    void readDeviceInfo(bool force);
    /// Poco::Exception "Remote Device did not respond (PID_SERIAL_NUMBER)"
    /// when the reply is not 6 bytes; the stored value is then unchanged.
    void readSerialNumber(bool force);
    /// Security-capable applications only (else nothing, even forced).
    void readDownloadCounter(bool force);
    void readVersion(bool force);
    /// Fires deviceNameChanged with the stored name.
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
    /// What a restart may have changed: the device configuration and, for a
    /// security-capable application, the secure-device list (forced).
    void readAfterRestart();
    /// After the gateway deleted every link of the channel: its links read
    /// again (forced), copied into the reference model; linksChanged.
    void readLinksAfterDeletion(std::size_t channel);

    // Writes from the reference model (nothing without one).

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
    /// Sets byte 2 of the ID base in both models and on the gateway; false
    /// (nothing sent) when it already holds subId. The gateway takes the new
    /// base only after a restart, which is the caller's.
    /// Poco::RangeException when the remote image's ID base was not read
    /// (shorter than 3 bytes); nothing is sent then.
    bool writeIdBase(uint8_t subId);

    /// 0 the remote image, 1 the reference model (may be null), else null.
    DeviceModel::Ptr model(int index) const;
    /// 0 replaces the remote image, 1 the reference model
    /// (referenceModelChanged when it is another object); else nothing.
    void setModel(const DeviceModel::Ptr& model, int index);
    /// In the remote image and, when there is one, the reference model.
    void setIndividualAddress(uint16_t address);
    /// The remote image's: the address every service is sent to.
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

private:
    /// The bound port; "The Remote Connection is not open" when none.
    lumora::services::ServicePort::Ptr servicePort() const;
    bool isOpen() const;
    DeviceModel::Ptr remoteImage() const;
    DeviceModel::Ptr referenceModel() const;
    /// Property value read of the remote image's address: the answer's bytes.
    std::vector<uint8_t> readPropertyData(uint8_t objectIndex, uint8_t propertyId, uint8_t elements, uint16_t start);
    /// readChannel, installed in the remote image; channelConfigurationRead.
    void readAndInstallChannel(std::size_t index);
    bool securityCapableApplication() const;
    bool securityCapableVersion() const;

    const PortSource _portSource;
    mutable std::mutex _modelMutex;
    DeviceModel::Ptr _remoteImage;
    DeviceModel::Ptr _referenceModel;
};

#endif
