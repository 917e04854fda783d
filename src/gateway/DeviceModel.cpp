/*
 * Holds one gateway's settings, channel list and secure-device entries in memory and tells
 * listeners about changes. Getters give out copies or shared pointers, so a caller can go on using
 * a channel or entry after the model's lock is released. Setters that signal do so while still
 * holding the mutex. It has to be recursive, because slots may read back through the getters, and
 * assign and adoptChannelLayout call setters under their own guard. Those two copy the other
 * model's fields and pointers under its lock, release it, and only then write here.
 */
#include "gateway/DeviceModel.h"

#include <stdexcept>

// The number in the token means nothing; only its expiry counts. It dies with the model, which
// ends the connections that setChannel ties to it.
DeviceModel::DeviceModel() : _lifetime(std::make_shared<int>(0))
{
}

DeviceModel::~DeviceModel() = default;

DeviceModel::DeviceData DeviceModel::data() const
{
    Lock guard(_mutex);
    return _data;
}

uint32_t DeviceModel::individualAddress() const
{
    return data().individualAddress;
}

std::vector<uint8_t> DeviceModel::serialNumber() const
{
    Lock guard(_mutex);
    return _data.serialNumber;
}

uint32_t DeviceModel::manufacturer() const
{
    Lock guard(_mutex);
    return _data.manufacturer;
}

uint32_t DeviceModel::downloadCounter() const
{
    Lock guard(_mutex);
    return _data.downloadCounter;
}

uint16_t DeviceModel::version() const
{
    Lock guard(_mutex);
    return _data.version;
}

uint32_t DeviceModel::appId() const
{
    Lock guard(_mutex);
    return _data.appId;
}

uint32_t DeviceModel::appVersion() const
{
    Lock guard(_mutex);
    return _data.appVersion;
}

uint8_t DeviceModel::remainingCycles() const
{
    Lock guard(_mutex);
    // The unread marker 0xFFFFFFFF is cut to 255 here, so a caller cannot tell it from a stored
    // 255.
    return static_cast<uint8_t>(_data.remainingCycles & 0xFF);
}

std::vector<uint8_t> DeviceModel::idBase() const
{
    Lock guard(_mutex);
    return _data.idBase;
}

std::string DeviceModel::deviceName() const
{
    Lock guard(_mutex);
    return _data.deviceName;
}

std::vector<Channel::Ptr> DeviceModel::channels() const
{
    Lock guard(_mutex);
    return _channels;
}

std::size_t DeviceModel::channelCount() const
{
    Lock guard(_mutex);
    return _channels.size();
}

Channel::Ptr DeviceModel::channel(std::size_t index) const
{
    Lock guard(_mutex);
    // Null can also come back for a valid index, since setChannel accepts an empty pointer.
    return index < _channels.size() ? _channels[index] : Channel::Ptr();
}

std::vector<SecureDeviceData::Ptr> DeviceModel::secureDevices() const
{
    Lock guard(_mutex);
    return _secureDevices;
}

std::size_t DeviceModel::secureDeviceCount() const
{
    Lock guard(_mutex);
    return _secureDevices.size();
}

SecureDeviceData::Ptr DeviceModel::secureDevice(std::size_t index) const
{
    Lock guard(_mutex);
    return index < _secureDevices.size() ? _secureDevices[index] : SecureDeviceData::Ptr();
}

bool DeviceModel::hasSecureDeviceList() const
{
    Lock guard(_mutex);
    return _hasSecureDeviceList;
}

void DeviceModel::setIndividualAddress(uint32_t value)
{
    Lock guard(_mutex);
    // Storing the same address again stays silent, so listeners are not woken by a repeated read.
    if (_data.individualAddress == value)
        return;
    _data.individualAddress = value;
    changed();
}

void DeviceModel::setSerialNumber(const std::vector<uint8_t>& bytes)
{
    Lock guard(_mutex);
    _data.serialNumber = bytes;
}

void DeviceModel::setManufacturer(uint32_t value)
{
    Lock guard(_mutex);
    _data.manufacturer = value;
}

void DeviceModel::setDownloadCounter(uint32_t value)
{
    Lock guard(_mutex);
    if (_data.downloadCounter == value)
        return;
    _data.downloadCounter = value;
    changed();
}

void DeviceModel::setVersion(uint16_t value)
{
    Lock guard(_mutex);
    _data.version = value;
}

void DeviceModel::setAppId(uint32_t value)
{
    Lock guard(_mutex);
    _data.appId = value;
}

void DeviceModel::setAppVersion(uint32_t value)
{
    Lock guard(_mutex);
    _data.appVersion = value;
}

void DeviceModel::setRemainingCycles(uint8_t value)
{
    Lock guard(_mutex);
    _data.remainingCycles = value;
}

void DeviceModel::setIdBase(const std::vector<uint8_t>& bytes)
{
    Lock guard(_mutex);
    _data.idBase = bytes;
}

void DeviceModel::setDeviceName(const std::string& name)
{
    Lock guard(_mutex);
    _data.deviceName = name;
    // Slots receive a reference to the stored string itself, so one that writes to it alters the
    // model's name.
    nameChanged(_data.deviceName);
}

void DeviceModel::resizeChannels(std::size_t count)
{
    Lock guard(_mutex);
    if (_channels.size() == count)
        return;
    // Growing happens here, one new object per index, because a growing resize() would append null
    // pointers. The resize() below then only has an effect when shrinking.
    while (_channels.size() < count)
        _channels.push_back(std::make_shared<Channel>());
    _channels.resize(count);
    channelsChanged();
}

void DeviceModel::setChannel(std::size_t index, const Channel::Ptr& channel)
{
    Lock guard(_mutex);
    if (index >= _channels.size())
        throw std::out_of_range("DeviceModel::setChannel: channel index out of range");
    _channels[index] = channel;
    if (channel)
    {
        using Slot = boost::signals2::signal<void()>::slot_type;
        // The explicit slot type is needed to attach the lifetime token, which a bare lambda
        // cannot carry. Once the token has expired, Boost drops the connection instead of calling
        // into a destroyed model.
        channel->changed.connect(Slot([this] {
            // The channel's signal can arrive on a thread that does not hold the model's lock, so
            // it is taken here to keep the rule that `changed` fires under it.
            Lock forwarding(_mutex);
            changed();
        }).track_foreign(std::weak_ptr<int>(_lifetime)));
    }
    channelsChanged();
}

void DeviceModel::resizeSecureDevices(std::size_t count)
{
    Lock guard(_mutex);
    // Set before the count test, so that resizing a new model to 0 still records an empty list as
    // present, although no signal fires.
    _hasSecureDeviceList = true;
    if (_secureDevices.size() == count)
        return;
    while (_secureDevices.size() < count)
        _secureDevices.push_back(std::make_shared<SecureDeviceData>());
    _secureDevices.resize(count);
    changed();
}

void DeviceModel::setSecureDevice(std::size_t index, const SecureDeviceData::Ptr& device)
{
    Lock guard(_mutex);
    if (index >= _secureDevices.size())
        throw std::out_of_range("DeviceModel::setSecureDevice: entry index out of range");
    // The contents go into the existing entry and the pointer stays, so holders of a pointer from
    // secureDevice() see the new values. setChannel, in contrast, swaps the pointer.
    _secureDevices[index]->assign(device);
    changed();
}

void DeviceModel::setSecureDevices(const std::vector<SecureDeviceData::Ptr>& list)
{
    Lock guard(_mutex);
    _hasSecureDeviceList = true;
    _secureDevices = list;
    changed();
}

void DeviceModel::assign(const Ptr& other)
{
    if (other.get() == this)
        return;
    // Snapshot the other model first: the two model locks are never held together.
    DeviceData theirs;
    // Only the pointers are copied under the other model's lock; the contents of channels and
    // entries are read later, in the loops below.
    std::vector<Channel::Ptr> theirChannels;
    std::vector<SecureDeviceData::Ptr> theirDevices;
    bool theyHaveDeviceList = false;
    {
        Lock otherGuard(other->_mutex);
        theirs = other->_data;
        theirChannels = other->_channels;
        theirDevices = other->_secureDevices;
        theyHaveDeviceList = other->_hasSecureDeviceList;
    }

    Lock guard(_mutex);
    // This may fire `changed` at once, and a slot on this thread passes the recursive lock. It
    // then sees the new address beside the old serial number, so slots must not expect a finished
    // copy.
    setIndividualAddress(theirs.individualAddress);
    _data.serialNumber = theirs.serialNumber;
    _data.manufacturer = theirs.manufacturer;
    setDownloadCounter(theirs.downloadCounter);
    _data.version = theirs.version;
    resizeChannels(theirChannels.size());
    _data.appId = theirs.appId;
    _data.appVersion = theirs.appVersion;
    _data.remainingCycles = theirs.remainingCycles;
    setDeviceName(theirs.deviceName);
    for (std::size_t index = 0; index < theirChannels.size(); ++index)
    {
        // An empty pointer on either side leaves this index as it was.
        if (_channels[index] && theirChannels[index])
            _channels[index]->assign(theirChannels[index]);
    }
    resizeSecureDevices(theirDevices.size());
    for (std::size_t index = 0; index < theirDevices.size(); ++index)
    {
        if (theirDevices[index])
            _secureDevices[index]->assign(theirDevices[index]);
    }
    // Must come after resizeSecureDevices, which sets the flag to true. If the other model has no
    // list, the resize to 0 drops the entries here and sets the flag, and this line turns it back
    // to false.
    _hasSecureDeviceList = theyHaveDeviceList;
}

// Address, serial number, ID base and secure devices stay this model's own. With 8 channels here
// and 4 in the other, the last 4 are dropped together with their link values.
void DeviceModel::adoptChannelLayout(const Ptr& other)
{
    if (other.get() == this)
        return;
    std::vector<Channel::Ptr> theirChannels;
    uint32_t appId = 0;
    uint32_t appVersion = 0;
    std::string name;
    {
        Lock otherGuard(other->_mutex);
        theirChannels = other->_channels;
        appId = other->_data.appId;
        appVersion = other->_data.appVersion;
        name = other->_data.deviceName;
    }

    Lock guard(_mutex);
    resizeChannels(theirChannels.size());
    _data.appId = appId;
    _data.appVersion = appVersion;
    setDeviceName(name);
    for (std::size_t index = 0; index < theirChannels.size(); ++index)
    {
        if (_channels[index] && theirChannels[index])
            _channels[index]->adoptLayout(*theirChannels[index]);
    }
}
