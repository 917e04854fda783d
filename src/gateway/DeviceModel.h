#ifndef Solvane_Gateway_DeviceModel_INCLUDED
#define Solvane_Gateway_DeviceModel_INCLUDED

// Gateway configuration model.
//
// DeviceModel        one gateway: device data, channels, secure devices
// Channel            one channel: mode, title, EEP, icon, flags, link slots, security
// ChannelSecurity    a channel's rolling code and key (value type)
// SecureDeviceData   one secure EnOcean device: id, SLF, rolling code, key
//
// The remote session holds two models (the remote image that every read
// fills, the reference model that the link table edits); the link file
// writes and reads one. The model validates nothing beyond index ranges.
//
// Threads: the session's pool tasks write the models while the GUI thread
// reads them and edits the reference model, and timer threads may read them
// too. Every operation of DeviceModel takes the model's recursive lock for
// its whole run, so a reader (or a reader holding lock() over several
// getters) sees a change either not at all or completely. Signals are
// emitted synchronously on the changing thread: the model's own while its
// lock is held (slots may read the model, but must not wait for a thread
// that needs it), a channel's after the channel's lock was released. Lock
// order: model before channel before secure-device entry; a copy from
// another model or channel snapshots the other one first and never holds
// both locks.
//
// Ownership: models, channels and secure devices live in shared pointers;
// getters return shared pointers (empty when out of range) or copies.

#include "gateway/Channel.h"
#include "gateway/SecureDeviceData.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The configuration of one gateway. Create it into a shared pointer.
class DeviceModel
{
public:
    using Ptr = std::shared_ptr<DeviceModel>;
    using Lock = std::unique_lock<std::recursive_mutex>;

    static constexpr uint32_t NO_INDIVIDUAL_ADDRESS = 0xFFFF;
    static constexpr uint32_t CYCLES_NOT_READ = 0xFFFFFFFF;

    /// The device data, the secure-device list or an installed channel changed.
    boost::signals2::signal<void()> changed;
    /// The channel list was resized or a channel replaced.
    boost::signals2::signal<void()> channelsChanged;
    /// The device name was set (also to the same name).
    boost::signals2::signal<void(std::string&)> nameChanged;

    DeviceModel();
    virtual ~DeviceModel();
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;

    /// The model's lock (recursive): hold it to read several values consistently.
    Lock lock() const { return Lock(_mutex); }

    uint32_t individualAddress() const;
    std::vector<uint8_t> serialNumber() const;
    uint32_t manufacturer() const;
    uint32_t downloadCounter() const;
    uint16_t version() const;
    uint32_t appId() const;
    uint32_t appVersion() const;
    /// The low 8 bits of the field (255 until read).
    uint8_t remainingCycles() const;
    std::vector<uint8_t> idBase() const;
    std::string deviceName() const;
    /// A copy of the channel list (the channels themselves are shared).
    std::vector<Channel::Ptr> channels() const;
    std::size_t channelCount() const;
    /// Empty when index is not below channelCount().
    Channel::Ptr channel(std::size_t index) const;
    /// A copy of the secure-device list (the entries are shared).
    std::vector<SecureDeviceData::Ptr> secureDevices() const;
    std::size_t secureDeviceCount() const;
    /// Empty when index is out of range.
    SecureDeviceData::Ptr secureDevice(std::size_t index) const;
    /// The model carries a secure-device list (possibly empty): one was set
    /// or resized, or taken over by assign. False for a new model, and so
    /// for one read from a link file without a secure-device section, whose
    /// write must leave the gateway's list alone.
    bool hasSecureDeviceList() const;

    /// `changed` on change.
    void setIndividualAddress(uint32_t value);
    void setSerialNumber(const std::vector<uint8_t>& bytes);
    void setManufacturer(uint32_t value);
    /// `changed` on change.
    void setDownloadCounter(uint32_t value);
    void setVersion(uint16_t value);
    void setAppId(uint32_t value);
    void setAppVersion(uint32_t value);
    void setRemainingCycles(uint8_t value);
    void setIdBase(const std::vector<uint8_t>& bytes);
    /// `nameChanged` always.
    void setDeviceName(const std::string& name);

    /// Appends default (unread) channels or drops channels from the end;
    /// `channelsChanged` when the count changed. Appended channels do not
    /// forward their changes to the model.
    void resizeChannels(std::size_t count);
    /// Installs channel at index and forwards its `changed` to the model's
    /// for as long as the channel lives; `channelsChanged`.
    /// std::out_of_range (nothing changed) when index is not below the count.
    void setChannel(std::size_t index, const Channel::Ptr& channel);
    /// Appends default entries or drops entries from the end; `changed`
    /// when the count changed.
    void resizeSecureDevices(std::size_t count);
    /// Copies device's contents into the entry at index; `changed`.
    /// std::out_of_range (nothing changed) when index is out of range.
    void setSecureDevice(std::size_t index, const SecureDeviceData::Ptr& device);
    /// Replaces the list with a copy of list (entries shared); `changed`.
    void setSecureDevices(const std::vector<SecureDeviceData::Ptr>& list);

    /// Copies other's device data (except the ID base), its channels
    /// (Channel::assign per index) and its secure devices, with the signals
    /// of the single mutators.
    void assign(const Ptr& other);
    /// Takes over other's channel layout, application id and version and
    /// name: the channel count, each channel's mode, title, EEP, icon and
    /// flags, and its slot count (slot values already present remain).
    void adoptChannelLayout(const Ptr& other);

private:
    struct DeviceData
    {
        uint32_t individualAddress = NO_INDIVIDUAL_ADDRESS;
        std::vector<uint8_t> serialNumber;
        uint32_t manufacturer = 0;
        uint32_t downloadCounter = 0;
        uint16_t version = 0;
        uint32_t appId = 0;
        uint32_t appVersion = 0;
        uint32_t remainingCycles = CYCLES_NOT_READ;
        std::vector<uint8_t> idBase;
        std::string deviceName;
    };

    DeviceData data() const;

    mutable std::recursive_mutex _mutex;
    // Tracked by the forwarding connections of installed channels, so that a
    // channel that outlives the model stops forwarding.
    std::shared_ptr<int> _lifetime;
    DeviceData _data;
    std::vector<Channel::Ptr> _channels;
    std::vector<SecureDeviceData::Ptr> _secureDevices;
    bool _hasSecureDeviceList = false;
};

#endif
