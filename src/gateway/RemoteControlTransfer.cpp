// The configuration transfer of RemoteControl: the reads into the remote
// image, the comparison-driven writes from the reference model, the device
// restart and the deletion of all links. The session itself (port, remote
// commands, keep-alive, learn modes) is in RemoteControl.cpp.

#include "gateway/RemoteControl.h"

#include "gateway/GatewayCapabilities.h"
#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/IDBaseWrite.h"
#include "ravo2/SecurityChannelDataRead.h"
#include "ravo2/SecurityChannelDataWrite.h"
#include "ravo2/SecurityDeviceDataClear.h"
#include "ravo2/SecurityDeviceDataRead.h"
#include "ravo2/SecurityDeviceDataReadCount.h"
#include "ravo2/SecurityDeviceDataWrite.h"

#include "services/ServicesException.h"
#include "services/device/PropertyValueRead.h"
#include "services/device/RestartDeviceType0.h"

#include <Poco/Exception.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Object 0 (device object) and object 6 (the gateway's configuration).
constexpr uint8_t DEVICE_OBJECT = 0;
// Serial number, version and download counter are read from the device object. Remaining cycles,
// ID base and device name are read from the gateway's configuration object. An id is valid only
// together with its object index.
constexpr uint8_t PID_SERIAL_NUMBER = 11;
constexpr uint8_t PID_VERSION = 25;
constexpr uint8_t PID_DOWNLOAD_COUNTER = 30;
constexpr uint8_t PID_REMAINING_CYCLES = 52;
constexpr uint8_t PID_ID_BASE = 53;
constexpr uint8_t PID_DEVICE_NAME = 54;

constexpr std::size_t SERIAL_NUMBER_SIZE = 6;
constexpr std::size_t ID_BASE_SIZE = 4;
// The name arrives in parts of this many characters: NAME_SIZE 30 divided by 10 gives three
// requests. Changing one of the two values changes the start positions that readDeviceNameProperty
// asks for.
constexpr uint8_t NAME_PART_ELEMENTS = 10;
constexpr std::size_t NAME_SIZE = 30;
// Marks the count as unread in the remote image. A gateway that really answers 255 is therefore
// asked again on each unforced read.
constexpr uint8_t REMAINING_CYCLES_NOT_READ = 255;

// Attribute masks of the channel configuration read: all nine attributes
// (flags and the title's second part included) or the first seven.
constexpr uint32_t ALL_CHANNEL_ATTRIBUTES = 0x1FF;
constexpr uint32_t BASIC_CHANNEL_ATTRIBUTES = 0x7F;

// The names of the three applications that have no name property, in the
// order of the family's application ids.
const char* const FIXED_NAMES[] = {"Solvane R70", "Solvane R72", "Solvane R74"};

// High byte first: {0x01, 0x2C} gives 1 * 256 + 44 = 300. The size is not tested here, so callers
// check for exactly two bytes before they call.
uint16_t bigEndian16(const std::vector<uint8_t>& data)
{
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

// The first byte of a channel attribute list. The gateway's answer is
// outside input: a missing attribute is a device error of the services'
// family, so every handler of the SDK's exceptions sees it.
uint8_t firstOf(const std::vector<uint8_t>& values, const char* attribute)
{
    if (values.empty())
        throw lumora::services::DeviceErrorException(std::string("Datatype size error: ") + attribute, 0x2006);
    return values.front();
}

} // namespace

// Common path of the single property reads. servicePort() throws when no port is bound, and
// service errors pass through. The bytes come back as received, so checking the length is the
// caller's part.
std::vector<uint8_t> RemoteControl::readPropertyData(
    uint8_t objectIndex, uint8_t propertyId, uint8_t elements, uint16_t start)
{
    lumora::services::PropertyValueRead read(servicePort());
    read.read(individualAddress(), objectIndex, propertyId, elements, start);
    return lumora::services::PropertyValueRead_Out(read).getData();
}

// Judges by the application id in the remote image. The methods here therefore run
// readDeviceConfiguration(false) before they ask, otherwise the answer would rest on an id that
// was not read yet.
bool RemoteControl::securityCapableApplication() const
{
    return isSecurityCapableApplication(_remoteImage->appId());
}

// Needs the version in the remote image, where 0 stands for unread, so readVersion has to come
// first.
bool RemoteControl::securityCapableVersion() const
{
    return isSecurityCapableVersion(_remoteImage->version());
}

// The device configuration comes before the download counter because the application id decides
// whether that counter is read at all. The first failing read ends the sequence; values stored
// before it stay in the image.
void RemoteControl::readDeviceInfo(bool force)
{
    readSerialNumber(force);
    readManufacturer(force);
    readDeviceConfiguration(force);
    readDownloadCounter(force);
    readVersion(force);
}

void RemoteControl::readSerialNumber(bool force)
{
    // An empty serial number means unread. Without a bound port the call returns quietly, while a
    // read that was started and fails throws.
    if (!_servicePort || (!force && !_remoteImage->serialNumber().empty()))
        return;
    const auto data = readPropertyData(DEVICE_OBJECT, PID_SERIAL_NUMBER, 1, 1);
    if (data.size() != SERIAL_NUMBER_SIZE)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_SERIAL_NUMBER)"));
    _remoteImage->setSerialNumber(data);
}

void RemoteControl::readDownloadCounter(bool force)
{
    if (!_servicePort)
        return;
    readDeviceConfiguration(false);
    // An application without security support is not asked for the counter, even with force. Since
    // 0 also means unread, a counter that really is 0 is fetched again on each call.
    if (!securityCapableApplication() || (!force && _remoteImage->downloadCounter() != 0))
        return;
    const auto data = readPropertyData(DEVICE_OBJECT, PID_DOWNLOAD_COUNTER, 1, 1);
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_DOWNLOAD_COUNTER)"));
    _remoteImage->setDownloadCounter(bigEndian16(data));
}

void RemoteControl::readVersion(bool force)
{
    if (!_servicePort || (!force && _remoteImage->version() != 0))
        return;
    const auto data = readPropertyData(DEVICE_OBJECT, PID_VERSION, 1, 1);
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_VERSION)"));
    _remoteImage->setVersion(bigEndian16(data));
}

// Takes the name from one of three sources, chosen by application id: the name property for
// security-capable applications, the fixed table for the older ones, and a translated "Unknown"
// for the rest. The signal follows each completed read, even if the name is the same as before.
void RemoteControl::readDeviceName(bool force)
{
    if (!_servicePort || (!force && !_remoteImage->deviceName().empty()))
        return;
    readDeviceConfiguration(false);
    std::string name;
    const uint32_t appId = _remoteImage->appId();
    const auto& ids = ravo2::family::APPLICATION_IDS;
    const auto found = std::find(ids.begin(), ids.end(), appId);
    // For an id that is not in the list this equals ids.size(), so the position may index
    // FIXED_NAMES only after the test on found. The table also needs at least
    // FIRST_SECURITY_CAPABLE_APPLICATION entries, in the order of the ids.
    const auto position = static_cast<std::size_t>(found - ids.begin());
    if (securityCapableApplication())
        name = readDeviceNameProperty();
    else if (found != ids.end() && position < ravo2::family::FIRST_SECURITY_CAPABLE_APPLICATION)
        name = FIXED_NAMES[position];
    else
        name = QCoreApplication::translate("RemoteControl", "Unknown").toStdString();
    _remoteImage->setDeviceName(name);
    emit deviceNameChanged(name);
}

std::string RemoteControl::readDeviceNameProperty()
{
    std::string name;
    // Elements count from 1, so the requests start at 1, 11 and 21; the next value, 31, ends the
    // loop.
    for (uint16_t start = 1; start < NAME_SIZE; start += NAME_PART_ELEMENTS)
    {
        const auto part = readPropertyData(REMOTE_OBJECT_INDEX, PID_DEVICE_NAME, NAME_PART_ELEMENTS, start);
        name.append(part.begin(), part.end());
    }
    // A shorter name is cut at its first zero byte: "Hall" followed by zeros shrinks from 30
    // characters to 4. A name that fills all 30 has no zero and stays whole.
    const auto zero = name.find('\0');
    if (zero != std::string::npos && zero < NAME_SIZE)
        name.resize(zero);
    return name;
}

void RemoteControl::readIdBase(bool force)
{
    if (!_servicePort || (!force && !_remoteImage->idBase().empty()))
        return;
    const auto data = readPropertyData(REMOTE_OBJECT_INDEX, PID_ID_BASE, 1, 1);
    // The size must match exactly, because writeIdBase later changes one byte at a fixed index of
    // the stored value. A wrong length is reported as an SDK exception, not through fail(), and
    // the image keeps its old value.
    if (data.size() != ID_BASE_SIZE)
        throw lumora::services::NegativeResponseException("EnOcean ID base", 0x200E);
    _remoteImage->setIdBase(data);
}

void RemoteControl::readRemainingCycles(bool force)
{
    if (!_servicePort || (!force && _remoteImage->remainingCycles() != REMAINING_CYCLES_NOT_READ))
        return;
    const auto data = readPropertyData(REMOTE_OBJECT_INDEX, PID_REMAINING_CYCLES, 1, 1);
    if (data.size() != 1)
        throw lumora::services::NegativeResponseException("Remaining ID base write cycles", 0x200E);
    _remoteImage->setRemainingCycles(data[0]);
}

// Fills gaps only: values and channels already in the image are not read again. That makes it
// cheap to call as a precondition, as readValues and readSecureDevices do.
void RemoteControl::readConfiguration()
{
    readDeviceConfiguration(false);
    readDeviceName(false);
    readIdBase(false);
    for (std::size_t i = 0; i < _remoteImage->channelCount(); ++i)
    {
        const auto channel = _remoteImage->channel(i);
        if (_servicePort && channel && channel->isUnread())
            readAndInstallChannel(i);
    }
}

void RemoteControl::readChannelConfiguration(bool all)
{
    for (std::size_t i = 0; i < _remoteImage->channelCount(); ++i)
    {
        // The port is tested again for each channel, so a port released during the loop makes the
        // remaining channels be skipped at this test.
        const auto channel = _remoteImage->channel(i);
        if (_servicePort && channel && (all || channel->isUnread()))
            readAndInstallChannel(i);
    }
}

void RemoteControl::readAndInstallChannel(std::size_t index)
{
    // Installed before the signal, so a receiver finds the new channel in the image. If the read
    // throws, the old channel stays. The new object carries over neither links nor security data
    // from the old one; readValues has to fetch them again.
    _remoteImage->setChannel(index, readChannel(index));
    channelConfigurationRead(static_cast<unsigned int>(index));
}

// Builds a fresh channel and leaves the image's channel list alone; readAndInstallChannel puts it
// there. The application id selects the attribute mask, hence the configuration read first.
Channel::Ptr RemoteControl::readChannel(std::size_t index)
{
    readDeviceConfiguration(false);
    ravo2::ChannelConfigurationRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(index), 1,
        securityCapableApplication() ? ALL_CHANNEL_ATTRIBUTES : BASIC_CHANNEL_ATTRIBUTES);
    const ravo2::ChannelConfigurationRead_Out out(read);

    auto channel = std::make_shared<Channel>();
    channel->mode = firstOf(out.getModes(), "Mode");
    // An unused channel ends here with its other fields at their defaults, so attributes missing
    // from its answer are no error.
    if (channel->isUnused())
        return channel;
    channel->rorg = firstOf(out.getRorgs(), "Rorg");
    channel->func = firstOf(out.getFunctions(), "Function");
    channel->type = firstOf(out.getTypes(), "Type");
    // Fixes the number of link slots. readChannelLinks takes its request size from here and does
    // nothing for a channel without slots.
    channel->resizeLinks(firstOf(out.getMaxLinks(), "MaxLinks"));
    channel->icon = firstOf(out.getIcons(), "Icon");
    channel->title.clear();
    // The title may come in two parts, which are joined in order; the basic mask asks for the
    // first part only.
    for (const auto& part : out.getTitles())
        channel->title += part;
    readDeviceConfiguration(false);
    // Flags are requested only with the full mask. Asking firstOf for them on other applications
    // would turn an attribute that was not requested into a device error.
    if (securityCapableApplication())
        channel->setFlags(firstOf(out.getFlags(), "Flags"));
    return channel;
}

void RemoteControl::readChannelLinks(std::size_t index, bool force)
{
    const auto channel = _remoteImage->channel(index);
    if (!channel)
        return;
    const auto links = channel->links();
    // A link without bytes means the slot was not read. One such slot is enough to read the whole
    // channel again, since the service fetches all slots in one request.
    const bool unread = std::any_of(links.begin(), links.end(), [](const Channel::Link& link) { return link.empty(); });
    if (!_servicePort || links.empty() || !(force || unread))
        return;
    ravo2::ChannelLinksRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(index), static_cast<uint8_t>(links.size()));
    const ravo2::ChannelLinksRead_Out out(read);
    std::vector<Channel::Link> readLinks;
    // The result counts links from 1 while the slots count from 0: with three slots, getLink(1) to
    // getLink(3) fill slots 0 to 2. The channel changes only after the complete answer is in.
    for (unsigned n = 1; n <= links.size(); ++n)
        readLinks.push_back(out.getLink(n));
    channel->setLinks(readLinks);
}

// Reads the changeable data: the secure device list, then for each channel its links and, for
// secure channels, key and rolling code. With force these are fetched again, but the channel
// configuration is still completed only where it is missing.
void RemoteControl::readValues(bool force)
{
    const std::size_t count = _remoteImage->channelCount();
    readDeviceConfiguration(false);
    if (securityCapableApplication())
        readSecureDevices(force);
    for (std::size_t i = 0; i < count; ++i)
    {
        readChannelLinks(i, force);
        readDeviceConfiguration(false);
        const auto channel = _remoteImage->channel(i);
        if (!securityCapableApplication() || !channel || !channel->isSecure() || !_servicePort)
            continue;
        readConfiguration();
        readVersion(false);
        // An empty key stands for security data not yet read, so without force a channel that has
        // its key is left alone.
        if (securityCapableVersion() && (force || channel->security().key.empty()))
            channel->setSecurity(readChannelSecurity(i));
    }
}

ChannelSecurity RemoteControl::readChannelSecurity(std::size_t channel)
{
    ravo2::SecurityChannelDataRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(channel));
    const ravo2::SecurityChannelDataRead_Out out(read);
    ChannelSecurity security;
    security.key = out.getKey();
    security.rlc = out.getRlc();
    return security;
}

// Does nothing unless the version supports security, a channel in the image is secure and a port
// is bound; the list in the image then stays as it is, even with force.
void RemoteControl::readSecureDevices(bool force)
{
    readVersion(false);
    if (!securityCapableVersion())
        return;
    const auto channels = _remoteImage->channels();
    const bool anySecure
        = std::any_of(channels.begin(), channels.end(), [](const Channel::Ptr& c) { return c && c->isSecure(); });
    if (!anySecure || !_servicePort)
        return;
    readConfiguration();
    // An empty list cannot be told from an unread one, so a gateway without secure devices is
    // asked for its count each time.
    if (!force && _remoteImage->secureDeviceCount() != 0)
        return;
    ravo2::SecurityDeviceDataReadCount count(servicePort());
    count.read(individualAddress());
    const uint8_t entries = ravo2::SecurityDeviceDataReadCount_Out(count).getCount();
    std::vector<SecureDeviceData::Ptr> list;
    // Entries are gathered in a separate list and installed together. If one read fails, the image
    // keeps its previous list instead of a partial one.
    for (uint8_t k = 0; k < entries; ++k)
        list.push_back(readSecureDevice(k));
    _remoteImage->setSecureDevices(list);
}

SecureDeviceData::Ptr RemoteControl::readSecureDevice(std::size_t index)
{
    auto device = std::make_shared<SecureDeviceData>();
    ravo2::SecurityDeviceDataRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(index));
    const ravo2::SecurityDeviceDataRead_Out out(read);
    device->enoId = out.getEnoId();
    device->slf = out.getSlf();
    device->rlc = out.getRlc();
    device->key = out.getKey();
    return device;
}

// Answers true also when no comparison is possible: without a reference model, or for an
// application that has no download counter. The reads are unforced, so values already in the image
// are compared as they are; force them beforehand to compare against the gateway's current state.
bool RemoteControl::deviceChanged()
{
    if (!_referenceModel)
        return true;
    readDeviceConfiguration(false);
    if (!securityCapableApplication())
        return true;
    readSerialNumber(false);
    readDownloadCounter(false);
    return _remoteImage->serialNumber() != _referenceModel->serialNumber()
        || _remoteImage->downloadCounter() != _referenceModel->downloadCounter();
}

void RemoteControl::writeChannelLinks()
{
    ravo2::ChannelLinksWrite write(servicePort());
    // The local copy keeps one reference model for the whole loop, even if another is set
    // meanwhile.
    const auto reference = _referenceModel;
    if (!reference)
        return;
    for (std::size_t i = 0; i < reference->channelCount(); ++i)
    {
        const auto theirs = reference->channel(i);
        const auto ours = _remoteImage->channel(i);
        if (!theirs || !ours)
            continue;
        const auto wanted = theirs->links();
        auto held = ours->links();
        // Compares whole link lists, so unchanged channels cause no bus traffic. Only sensors and
        // actuators with links are written.
        if (wanted == held || wanted.empty() || !(theirs->isSensor() || theirs->isActuatorWithLinks()))
            continue;
        // Four values: the reference's first four slots, free slots after them.
        std::vector<Channel::Link> values(ravo2::ChannelLinksWrite::LINKS, Channel::freeLink());
        // With two wanted links, slots 0 and 1 are taken and 2 and 3 stay free; with six, the
        // first four are taken.
        std::copy_n(wanted.begin(), std::min(values.size(), wanted.size()), values.begin());
        // A failure leaves the loop here, before this channel's image is updated. Channels written
        // earlier already match the reference, so a repeated call continues with those that still
        // differ.
        write.write(individualAddress(), static_cast<uint8_t>(i), values[0], values[1], values[2], values[3]);
        // The gateway holds what was written into its existing slots; a
        // value without bytes is not written, slots beyond four keep theirs.
        for (std::size_t k = 0; k < std::min(values.size(), held.size()); ++k)
            if (!values[k].empty())
                held[k] = values[k];
        ours->setLinks(held);
        emit linksChanged(static_cast<int>(i));
        emit changeProgress(2);
    }
}

void RemoteControl::writeChannelSecurity()
{
    const auto port = servicePort();
    const auto reference = _referenceModel;
    if (!reference)
        return;
    // Runs over the remote image's channels; the reference may lack some of them, which the null
    // test below skips.
    for (std::size_t i = 0; i < _remoteImage->channelCount(); ++i)
    {
        const auto theirs = reference->channel(i);
        const auto ours = _remoteImage->channel(i);
        if (!theirs || !ours || !(isChannelKeyModified(i) || isChannelRlcModified(i)))
            continue;
        // One copy serves both the telegram and the image, so the image records exactly what was
        // sent even if the reference is edited during the write.
        const ChannelSecurity security = theirs->security();
        ravo2::SecurityChannelDataWrite write(port);
        write.write(individualAddress(), static_cast<uint8_t>(i), security.key, security.rlc);
        ours->setSecurity(security);
    }
}

void RemoteControl::writeSecureDevices()
{
    const auto port = servicePort();
    const auto reference = _referenceModel;
    // A reference without a list (a file from before the list was saved)
    // says nothing about the gateway's secure devices: they stay.
    if (!reference || !reference->hasSecureDeviceList())
        return;
    auto copy = _remoteImage->secureDevices();
    const auto wanted = reference->secureDevices();
    // Surplus entries are removed by clearing the whole list. With five held and three wanted, the
    // gateway is emptied and entries 0 to 2 are written anew; with equal or growing lists only the
    // differing entries are written.
    if (copy.size() > wanted.size())
    {
        ravo2::SecurityDeviceDataClear clear(port);
        clear.clear(individualAddress());
        _remoteImage->setSecureDevices({});
        // The gateway's list is empty now: every entry written below is
        // appended, so the image holds exactly what was written.
        copy.clear();
    }
    bool appended = false;
    for (std::size_t k = 0; k < wanted.size(); ++k)
    {
        if (!isSecureDeviceModified(k))
            continue;
        const SecureDeviceData entry = wanted[k]->snapshot();
        ravo2::SecurityDeviceDataWrite write(port);
        write.write(individualAddress(), static_cast<uint8_t>(k), entry.enoId, entry.slf, entry.rlc, entry.key);
        // Existing entries are updated in place through the shared pointer, which is why the list
        // is set again below only after an append.
        if (k < copy.size())
            copy[k]->assign(wanted[k]);
        else
        {
            // A separate object, not the reference's own pointer: otherwise a later edit of the
            // reference would change the image too and the difference would go unnoticed.
            copy.push_back(std::make_shared<SecureDeviceData>(entry));
            appended = true;
        }
    }
    if (appended)
        _remoteImage->setSecureDevices(copy);
}

void RemoteControl::writeIdBase(uint8_t subId)
{
    auto idBase = _remoteImage->idBase();
    if (idBase.size() <= ravo2::IDBaseWrite::SUB_ID_INDEX)
        throw Poco::RangeException("The EnOcean ID base has not been read");
    if (idBase[ravo2::IDBaseWrite::SUB_ID_INDEX] == subId)
        return;
    // Fetched before either model is touched, so an unbound port throws with both unchanged.
    const auto port = servicePort();
    idBase[ravo2::IDBaseWrite::SUB_ID_INDEX] = subId;
    if (_referenceModel)
        _referenceModel->setIdBase(idBase);
    ravo2::IDBaseWrite write(port);
    write.write(individualAddress(), subId);
    // The image follows only after a successful write. After a failed one it still holds the old
    // byte, so another call with the same subId passes the equality test and writes again.
    _remoteImage->setIdBase(idBase);
    restartDevice();
}

void RemoteControl::restartDevice()
{
    // The gateway cannot answer while it restarts. Stopping also waits for a keep-alive that is
    // already running, so none overlaps the restart.
    _keepAliveTimer.stop();
    try
    {
        // Connection-oriented; a device that restarts before it confirms or
        // closes the connection is no failure (the service ignores both).
        lumora::services::RestartDeviceType0 restart(servicePort());
        restart.setConnectionOriented(true);
        restart.restart(individualAddress());
    }
    catch (...)
    {
        // The gateway did not get the restart: the session goes on as before.
        if (_remoteMode)
            startKeepAliveTimer();
        throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(_restartWaitMs.load()));
    // _remoteMode still holds the state from before the restart and so tells whether the gateway
    // has to be put back into remote mode. This comes before the bus monitor is switched on again.
    if (_remoteMode)
        sendRemoteCommand(CMD_REMOTE_MODE, REMOTE_ENTER);
    if (_busMonitorOn)
    {
        _busMonitorOn = false;
        enableBusMonitor();
        startKeepAliveTimer();
    }
    readDeviceConfiguration(false);
    // Forced, because the list in the image would otherwise count as read and be kept.
    if (securityCapableApplication())
        readSecureDevices(true);
    emit refreshModel();
}

void RemoteControl::deleteAllLinks()
{
    // Read once, so the reading, the copy and the signal below refer to the same channel even if
    // the selection changes. The command itself carries no channel number; it acts on the
    // gateway's selected channel.
    const int selected = _selectedChannel;
    sendRemoteCommand(CMD_DELETE_ALL_LINKS, 1);
    // Must be forced: the image still holds the deleted links, and an unforced read would take
    // them as current.
    readChannelLinks(static_cast<std::size_t>(selected), true);
    const auto reference = _referenceModel;
    const auto theirs = reference ? reference->channel(static_cast<std::size_t>(selected)) : nullptr;
    const auto ours = _remoteImage->channel(static_cast<std::size_t>(selected));
    // Brings the reference in line with the gateway. Otherwise the next writeChannelLinks would
    // find a difference and write the deleted links back.
    if (theirs && ours)
        theirs->setLinks(ours->links());
    emit linksChanged(selected);
}
