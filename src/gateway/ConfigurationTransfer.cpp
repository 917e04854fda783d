/*
 * Moves a gateway's settings between the device and two DeviceModel objects: the remote image,
 * which mirrors what was read from or written to the device, and an optional reference, which
 * holds the wanted state. A read without force skips what the image already holds; application id,
 * version and channel flags decide whether security data is read. The writes of links, channel
 * security and secure devices send what differs in the reference, then update the image. The copy
 * methods carry image values into the reference. Both model pointers are guarded by _modelMutex.
 */
#include "gateway/ConfigurationTransfer.h"

#include "gateway/GatewayCapabilities.h"
#include "ravo2/ChannelConfigurationRead.h"
#include "ravo2/ChannelLinksRead.h"
#include "ravo2/ChannelLinksWrite.h"
#include "ravo2/DeviceConfigurationRead.h"
#include "ravo2/GatewayFamily.h"
#include "ravo2/GatewayProperties.h"
#include "ravo2/IDBaseWrite.h"
#include "ravo2/SecurityChannelDataRead.h"
#include "ravo2/SecurityChannelDataWrite.h"
#include "ravo2/SecurityDeviceDataClear.h"
#include "ravo2/SecurityDeviceDataRead.h"
#include "ravo2/SecurityDeviceDataReadCount.h"
#include "ravo2/SecurityDeviceDataWrite.h"

#include "services/ServicesException.h"
#include "services/device/PropertyValueRead.h"

#include <Poco/Exception.h>

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

namespace property = ravo2::property;

// The device name property is read in three parts of ten elements.
constexpr uint8_t NAME_PART_ELEMENTS = 10;
// What the remote image holds as remaining cycles until they were read.
constexpr uint8_t REMAINING_CYCLES_NOT_READ = 255;

// The names of the three applications that have no name property, in the
// order of the family's application ids.
const char* const FIXED_NAMES[] = {"Solvane R70", "Solvane R72", "Solvane R74"};

// The transfer's errors are the session's to the user: they keep the
// session's translation context.
[[noreturn]] void fail(const char* text)
{
    // The text is looked up at the time of the throw, so callers mark their literals with
    // QT_TRANSLATE_NOOP under the same context to have them collected for translation.
    throw Poco::Exception(QCoreApplication::translate("RemoteControl", text).toStdString(), 0);
}

// Reads two bytes without a size check; callers compare the size with 2 first. The bytes 01 02
// give 0x0102, which is 258.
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

// The item of both models, or nothing when either lacks it.
template <typename Item>
std::pair<Item, Item> bothOrNone(Item remote, Item reference)
{
    // Either both halves are set or both are null, which is why the callers test pair.first alone
    // before using pair.second.
    if (!remote || !reference)
        return {};
    return {remote, reference};
}

// Without a reference the pair is empty, just as when one model lacks the channel. The remote
// model itself must not be null.
std::pair<Channel::Ptr, Channel::Ptr> channelPair(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index)
{
    return reference ? bothOrNone(remote->channel(index), reference->channel(index))
                     : std::pair<Channel::Ptr, Channel::Ptr>();
}

std::pair<SecureDeviceData::Ptr, SecureDeviceData::Ptr> devicePair(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index)
{
    return reference ? bothOrNone(remote->secureDevice(index), reference->secureDevice(index))
                     : std::pair<SecureDeviceData::Ptr, SecureDeviceData::Ptr>();
}

// Compares one field of the two entries, each taken from a snapshot. An entry that is missing on
// either side, or a missing reference, counts as different.
template <typename Field>
bool secureDeviceFieldDiffers(
    const DeviceModel::Ptr& remote, const DeviceModel::Ptr& reference, std::size_t index, Field field)
{
    const auto pair = devicePair(remote, reference, index);
    if (!pair.first)
        return true;
    return !(field(pair.first->snapshot()) == field(pair.second->snapshot()));
}

} // namespace

// The port source is kept and asked again on every use, so no connection needs to exist yet. The
// image exists from the start and can be queried before anything was read; the reference stays
// null until setModel() sets it.
ConfigurationTransfer::ConfigurationTransfer(PortSource portSource) :
    _portSource(std::move(portSource)),
    _remoteImage(std::make_shared<DeviceModel>())
{
}

// Returns a usable port or throws, so callers need no null check. Methods that should do nothing
// on a closed connection ask isOpen() first.
lumora::services::ServicePort::Ptr ConfigurationTransfer::servicePort() const
{
    auto port = _portSource();
    if (!port)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "The Remote Connection is not open"));
    return port;
}

// Asks the port source anew. The connection can still close between this test and a later
// servicePort(), which then throws.
bool ConfigurationTransfer::isOpen() const
{
    return static_cast<bool>(_portSource());
}

// Hands out a shared pointer taken under the mutex, so a model stays alive for its user even if
// setModel() replaces it meanwhile. Two calls in one method may return different models, so code
// that needs one consistent model keeps the pointer.
DeviceModel::Ptr ConfigurationTransfer::remoteImage() const
{
    std::lock_guard<std::mutex> guard(_modelMutex);
    return _remoteImage;
}

// May return null; callers test the result before using it.
DeviceModel::Ptr ConfigurationTransfer::referenceModel() const
{
    std::lock_guard<std::mutex> guard(_modelMutex);
    return _referenceModel;
}

// Reads from the device at the image's individual address. Elements are counted from 1, so a
// property with a single element is read with elements 1 and start 1.
std::vector<uint8_t> ConfigurationTransfer::readPropertyData(
    uint8_t objectIndex, uint8_t propertyId, uint8_t elements, uint16_t start)
{
    lumora::services::PropertyValueRead read(servicePort());
    read.read(individualAddress(), objectIndex, propertyId, elements, start);
    return lumora::services::PropertyValueRead_Out(read).getData();
}

// Judges by the application id the image holds and reads nothing itself. Callers therefore run
// readDeviceConfiguration(false) first.
bool ConfigurationTransfer::securityCapableApplication() const
{
    return isSecurityCapableApplication(remoteImage()->appId());
}

// Depends on the version already held by the image; the security reads call readVersion(false)
// before asking.
bool ConfigurationTransfer::securityCapableVersion() const
{
    return isSecurityCapableVersion(remoteImage()->version());
}

// --- Reads -----------------------------------------------------------------

void ConfigurationTransfer::readManufacturer(bool force)
{
    // A manufacturer of 0 stands for "not read yet". On a closed connection the method returns
    // quietly, even when forced.
    const auto image = remoteImage();
    if (!isOpen() || (!force && image->manufacturer() != 0))
        return;
    const auto data = readPropertyData(property::DEVICE_OBJECT_INDEX, property::PID_MANUFACTURER_ID, 1, 1);
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_MANUFACTURER_ID)"));
    image->setManufacturer(bigEndian16(data));
}

// Many other reads call this with force off as their first step, which costs no bus access once
// the application id is known. An id of 0 means that the configuration has not been read.
void ConfigurationTransfer::readDeviceConfiguration(bool force)
{
    const auto image = remoteImage();
    if (!isOpen() || (!force && image->appId() != 0))
        return;
    ravo2::DeviceConfigurationRead read(servicePort());
    read.read(individualAddress());
    const ravo2::DeviceConfigurationRead_Out out(read);
    // The channels are sized before the application id is set, because a non-zero id is what makes
    // later calls skip this read.
    image->resizeChannels(out.getMaxChannels());
    image->setAppId(out.getAppId());
    image->setAppVersion(out.getVersion());
}

// With force on, the download counter comes after the device configuration because it is read only
// for a security capable application, and that is judged by the application id fetched just
// before.
void ConfigurationTransfer::readDeviceInfo(bool force)
{
    readSerialNumber(force);
    readManufacturer(force);
    readDeviceConfiguration(force);
    readDownloadCounter(force);
    readVersion(force);
}

// An empty serial number means unread. An answer of any other size than SERIAL_NUMBER_SIZE is
// rejected before it reaches the image, so the image holds either nothing or a value of full
// length from here.
void ConfigurationTransfer::readSerialNumber(bool force)
{
    const auto image = remoteImage();
    if (!isOpen() || (!force && !image->serialNumber().empty()))
        return;
    const auto data = readPropertyData(property::DEVICE_OBJECT_INDEX, property::PID_SERIAL_NUMBER, 1, 1);
    if (data.size() != property::SERIAL_NUMBER_SIZE)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_SERIAL_NUMBER)"));
    image->setSerialNumber(data);
}

void ConfigurationTransfer::readDownloadCounter(bool force)
{
    if (!isOpen())
        return;
    // The application id has to be known before the capability test below. Force is not passed on,
    // so a forced counter read does not fetch a known configuration again.
    readDeviceConfiguration(false);
    const auto image = remoteImage();
    // A counter of 0 is taken as unread, so a device that really reports 0 is asked again on each
    // call.
    if (!securityCapableApplication() || (!force && image->downloadCounter() != 0))
        return;
    const auto data = readPropertyData(property::DEVICE_OBJECT_INDEX, property::PID_DOWNLOAD_COUNTER, 1, 1);
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_DOWNLOAD_COUNTER)"));
    image->setDownloadCounter(bigEndian16(data));
}

// Version 0 marks the value as unread. The security reads rely on this call to fill it before they
// test securityCapableVersion().
void ConfigurationTransfer::readVersion(bool force)
{
    const auto image = remoteImage();
    if (!isOpen() || (!force && image->version() != 0))
        return;
    const auto data = readPropertyData(property::DEVICE_OBJECT_INDEX, property::PID_VERSION, 1, 1);
    if (data.size() != 2)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Remote Device did not respond (PID_VERSION)"));
    image->setVersion(bigEndian16(data));
}

// Chooses the name by application: a security capable one is asked for its name property, an
// earlier known one gets its fixed name, and an unknown id gets the translated "Unknown". The
// result is stored in the image before deviceNameChanged() is called, so a receiver that queries
// the image finds the new name.
void ConfigurationTransfer::readDeviceName(bool force)
{
    if (!isOpen() || (!force && !remoteImage()->deviceName().empty()))
        return;
    readDeviceConfiguration(false);
    const auto image = remoteImage();
    std::string name;
    const uint32_t appId = image->appId();
    const auto& ids = ravo2::family::APPLICATION_IDS;
    const auto found = std::find(ids.begin(), ids.end(), appId);
    // When the id is not found, this equals the size of the list and is no valid index; the test
    // of found below keeps it from being used.
    const auto position = static_cast<std::size_t>(found - ids.begin());
    if (securityCapableApplication())
        name = readDeviceNameProperty();
    else if (found != ids.end() && position < ravo2::family::FIRST_SECURITY_CAPABLE_APPLICATION)
        name = FIXED_NAMES[position];
    else
        name = QCoreApplication::translate("RemoteControl", "Unknown").toStdString();
    image->setDeviceName(name);
    deviceNameChanged(name);
}

std::string ConfigurationTransfer::readDeviceNameProperty()
{
    std::string name;
    // Element numbers start at 1 and advance by ten, so the parts begin at 1, 11 and 21. The parts
    // are joined in this order, including any zero bytes.
    for (uint16_t start = 1; start < property::DEVICE_NAME_SIZE; start += NAME_PART_ELEMENTS)
    {
        const auto part = readPropertyData(property::OBJECT_INDEX, property::DEVICE_NAME, NAME_PART_ELEMENTS, start);
        name.append(part.begin(), part.end());
    }
    // The text ends at the first zero byte: "Hall" followed by zeros gives position 4 and is cut
    // to four characters. Without a zero byte the whole text is kept.
    const auto zero = name.find('\0');
    if (zero != std::string::npos && zero < property::DEVICE_NAME_SIZE)
        name.resize(zero);
    return name;
}

// An empty ID base means unread. Unlike the reads that end in fail(), a wrong size is reported as
// a NegativeResponseException of the services' family. writeIdBase() needs this value and throws
// if it is still missing.
void ConfigurationTransfer::readIdBase(bool force)
{
    const auto image = remoteImage();
    if (!isOpen() || (!force && !image->idBase().empty()))
        return;
    const auto data = readPropertyData(property::OBJECT_INDEX, property::ID_BASE, 1, 1);
    if (data.size() != property::ID_BASE_SIZE)
        throw lumora::services::NegativeResponseException("EnOcean ID base", 0x200E);
    image->setIdBase(data);
}

void ConfigurationTransfer::readRemainingCycles(bool force)
{
    const auto image = remoteImage();
    // The marker is 255 and not 0, so a gateway with 0 cycles left counts as read and is not asked
    // again.
    if (!isOpen() || (!force && image->remainingCycles() != REMAINING_CYCLES_NOT_READ))
        return;
    const auto data = readPropertyData(property::OBJECT_INDEX, property::REMAINING_CYCLES, 1, 1);
    if (data.size() != 1)
        throw lumora::services::NegativeResponseException("Remaining ID base write cycles", 0x200E);
    image->setRemainingCycles(data[0]);
}

// Completes the image without repeating work: only channels still marked unread are fetched. The
// device configuration comes first because it sets the number of channels the loop runs over.
void ConfigurationTransfer::readConfiguration()
{
    readDeviceConfiguration(false);
    readDeviceName(false);
    readIdBase(false);
    const auto image = remoteImage();
    for (std::size_t i = 0; i < image->channelCount(); ++i)
    {
        const auto channel = image->channel(i);
        if (isOpen() && channel && channel->isUnread())
            readAndInstallChannel(i);
    }
}

// Covers only channels the image already has, so readDeviceConfiguration() must have sized it
// before. With all set, channels that were read earlier are fetched again and replaced by new
// objects.
void ConfigurationTransfer::readChannelConfiguration(bool all)
{
    const auto image = remoteImage();
    for (std::size_t i = 0; i < image->channelCount(); ++i)
    {
        const auto channel = image->channel(i);
        if (isOpen() && channel && (all || channel->isUnread()))
            readAndInstallChannel(i);
    }
}

void ConfigurationTransfer::readAndInstallChannel(std::size_t index)
{
    const auto image = remoteImage();
    // The channel is filled completely before it is installed, because its plain members may be
    // written directly only while it is not shared. channelConfigurationRead() follows the
    // installation, so a receiver finds the new channel in the image.
    image->setChannel(index, readChannel(index));
    channelConfigurationRead(static_cast<unsigned int>(index));
}

Channel::Ptr ConfigurationTransfer::readChannel(std::size_t index)
{
    readDeviceConfiguration(false);
    ravo2::ChannelConfigurationRead read(servicePort());
    // Asks for a single channel, so the first value of each attribute list is the one wanted.
    // Flags are among the attributes needed only for a security capable application, which is why
    // the attribute set depends on it.
    read.read(individualAddress(), static_cast<uint8_t>(index), 1,
        securityCapableApplication() ? property::ALL_CHANNEL_ATTRIBUTES : property::BASIC_CHANNEL_ATTRIBUTES);
    const ravo2::ChannelConfigurationRead_Out out(read);

    auto channel = std::make_shared<Channel>();
    channel->mode = firstOf(out.getModes(), "Mode");
    // An unused channel is returned with its mode alone. It has no link slots, so
    // readChannelLinks() skips it.
    if (channel->isUnused())
        return channel;
    channel->rorg = firstOf(out.getRorgs(), "Rorg");
    channel->func = firstOf(out.getFunctions(), "Function");
    channel->type = firstOf(out.getTypes(), "Type");
    // The new slots have zero bytes, which is how readChannelLinks() later recognises that their
    // values were not read.
    channel->resizeLinks(firstOf(out.getMaxLinks(), "MaxLinks"));
    channel->icon = firstOf(out.getIcons(), "Icon");
    channel->title.clear();
    // The title can arrive in several parts, which are joined in the order received.
    for (const auto& part : out.getTitles())
        channel->title += part;
    readDeviceConfiguration(false);
    // Asked under the same condition as the attribute request above; firstOf() would throw if the
    // flags were missing from the answer.
    if (securityCapableApplication())
        channel->setFlags(firstOf(out.getFlags(), "Flags"));
    return channel;
}

void ConfigurationTransfer::readChannelLinks(std::size_t index, bool force)
{
    const auto channel = remoteImage()->channel(index);
    if (!channel)
        return;
    const auto links = channel->links();
    // One slot without bytes is enough to read the whole channel again. A free slot holds FF FF FF
    // FF and therefore counts as read.
    const bool unread = std::any_of(links.begin(), links.end(), [](const Channel::Link& link) { return link.empty(); });
    if (!isOpen() || links.empty() || !(force || unread))
        return;
    ravo2::ChannelLinksRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(index), static_cast<uint8_t>(links.size()));
    const ravo2::ChannelLinksRead_Out out(read);
    std::vector<Channel::Link> readLinks;
    // Links in the answer are numbered from 1, slots from 0: with two slots, getLink(1) fills slot
    // 0 and getLink(2) fills slot 1. The slot count stays as it was.
    for (unsigned n = 1; n <= links.size(); ++n)
        readLinks.push_back(out.getLink(n));
    channel->setLinks(readLinks);
}

// Reads the secure device list first and then, channel by channel, the links and the security
// data. The channel security is read only for a secure channel, a security capable application and
// an open connection; the version is checked after that.
void ConfigurationTransfer::readValues(bool force)
{
    const std::size_t count = remoteImage()->channelCount();
    readDeviceConfiguration(false);
    if (securityCapableApplication())
        readSecureDevices(force);
    for (std::size_t i = 0; i < count; ++i)
    {
        readChannelLinks(i, force);
        readDeviceConfiguration(false);
        const auto channel = remoteImage()->channel(i);
        if (!securityCapableApplication() || !channel || !channel->isSecure() || !isOpen())
            continue;
        readConfiguration();
        readVersion(false);
        // An empty key means that the security data was not read. The version has to be fetched on
        // the line before, as the test uses the image's value.
        if (securityCapableVersion() && (force || channel->security().key.empty()))
            channel->setSecurity(readChannelSecurity(i));
    }
}

// Returns key and rolling code as one value, so that setSecurity() can replace both in a single
// step.
ChannelSecurity ConfigurationTransfer::readChannelSecurity(std::size_t channel)
{
    ravo2::SecurityChannelDataRead read(servicePort());
    read.read(individualAddress(), static_cast<uint8_t>(channel));
    const ravo2::SecurityChannelDataRead_Out out(read);
    ChannelSecurity security;
    security.key = out.getKey();
    security.rlc = out.getRlc();
    return security;
}

void ConfigurationTransfer::readSecureDevices(bool force)
{
    readVersion(false);
    if (!securityCapableVersion())
        return;
    const auto channels = remoteImage()->channels();
    // Without a secure channel the list is not requested, not even with force.
    const bool anySecure
        = std::any_of(channels.begin(), channels.end(), [](const Channel::Ptr& c) { return c && c->isSecure(); });
    if (!anySecure || !isOpen())
        return;
    readConfiguration();
    const auto image = remoteImage();
    // A list with entries is kept unless forced. An empty list looks the same as an unread one and
    // is requested again.
    if (!force && image->secureDeviceCount() != 0)
        return;
    ravo2::SecurityDeviceDataReadCount count(servicePort());
    count.read(individualAddress());
    const uint8_t entries = ravo2::SecurityDeviceDataReadCount_Out(count).getCount();
    // The entries are collected first and installed together. If reading one of them throws, the
    // image keeps its previous list.
    std::vector<SecureDeviceData::Ptr> list;
    for (uint8_t k = 0; k < entries; ++k)
        list.push_back(readSecureDevice(k));
    image->setSecureDevices(list);
}

// The entry is not shared until it is returned, so its members are filled directly. The index is
// the entry's position in the gateway's list and counts from 0.
SecureDeviceData::Ptr ConfigurationTransfer::readSecureDevice(std::size_t index)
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

// Answers true whenever sameness cannot be shown: without a reference, or for an application
// without the download counter. Otherwise serial number and counter are compared, so either
// another device or a changed counter gives true. The values are read only if the image lacks
// them; a value already held is compared as it stands.
bool ConfigurationTransfer::deviceChanged()
{
    const auto reference = referenceModel();
    if (!reference)
        return true;
    readDeviceConfiguration(false);
    if (!securityCapableApplication())
        return true;
    readSerialNumber(false);
    readDownloadCounter(false);
    const auto image = remoteImage();
    return image->serialNumber() != reference->serialNumber()
        || image->downloadCounter() != reference->downloadCounter();
}

// Force replaces a secure device list the image already holds, which a plain read would keep.
void ConfigurationTransfer::readAfterRestart()
{
    readDeviceConfiguration(false);
    if (securityCapableApplication())
        readSecureDevices(true);
}

// Force is needed because the slots already hold bytes and would otherwise count as read. The
// reference takes over the result, so the deletion does not show up as a difference to be written.
// linksChanged() is called even without a reference.
void ConfigurationTransfer::readLinksAfterDeletion(std::size_t channel)
{
    readChannelLinks(channel, true);
    const auto reference = referenceModel();
    const auto theirs = reference ? reference->channel(channel) : nullptr;
    const auto ours = remoteImage()->channel(channel);
    if (theirs && ours)
        theirs->setLinks(ours->links());
    linksChanged(static_cast<int>(channel));
}

// --- Writes ----------------------------------------------------------------

void ConfigurationTransfer::writeChannelLinks()
{
    // The port is requested before the reference is tested, so a closed connection throws even
    // when there is nothing to write.
    ravo2::ChannelLinksWrite write(servicePort());
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    for (std::size_t i = 0; i < reference->channelCount(); ++i)
    {
        const auto theirs = reference->channel(i);
        const auto ours = image->channel(i);
        if (!theirs || !ours)
            continue;
        const auto wanted = theirs->links();
        auto held = ours->links();
        // Equal slots cost no bus access. Sensors and actuators with link flags are the channels
        // whose links are written; the rest are passed over.
        if (wanted == held || wanted.empty() || !(theirs->isSensor() || theirs->isActuatorWithLinks()))
            continue;
        // Four values: the reference's first four slots, free slots after them.
        std::vector<Channel::Link> values(ravo2::ChannelLinksWrite::LINKS, Channel::freeLink());
        // With two wanted slots A and B the values become A, B, free, free, so the write always
        // has its four arguments.
        std::copy_n(wanted.begin(), std::min(values.size(), wanted.size()), values.begin());
        write.write(individualAddress(), static_cast<uint8_t>(i), values[0], values[1], values[2], values[3]);
        // The gateway holds what was written into its existing slots; a
        // value without bytes is not written, slots beyond four keep theirs.
        for (std::size_t k = 0; k < std::min(values.size(), held.size()); ++k)
            if (!values[k].empty())
                held[k] = values[k];
        // The image changes only after write() has returned, so an exception leaves it with the
        // values from before.
        ours->setLinks(held);
        linksChanged(static_cast<int>(i));
        changeProgress(2);
    }
}

// Channels are written one at a time, and the image takes over each one after its write. If a
// later write throws, the finished channels are already equal and a repeated call skips them.
void ConfigurationTransfer::writeChannelSecurity()
{
    const auto port = servicePort();
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    for (std::size_t i = 0; i < image->channelCount(); ++i)
    {
        const auto theirs = reference->channel(i);
        const auto ours = image->channel(i);
        // Key and rolling code are sent together, so a difference in either one writes both. A
        // channel missing from one of the models is skipped.
        if (!theirs || !ours || !(isChannelKeyModified(i) || isChannelRlcModified(i)))
            continue;
        const ChannelSecurity security = theirs->security();
        ravo2::SecurityChannelDataWrite write(port);
        write.write(individualAddress(), static_cast<uint8_t>(i), security.key, security.rlc);
        ours->setSecurity(security);
    }
}

void ConfigurationTransfer::writeSecureDevices()
{
    const auto port = servicePort();
    const auto reference = referenceModel();
    // A reference without a list (a file from before the list was saved)
    // says nothing about the gateway's secure devices: they stay.
    if (!reference || !reference->hasSecureDeviceList())
        return;
    const auto image = remoteImage();
    auto copy = image->secureDevices();
    const auto wanted = reference->secureDevices();
    // Entries are removed only by clearing the whole list. With five entries held and three
    // wanted, the list is cleared and all three are written again; with three held and five
    // wanted, nothing is cleared.
    if (copy.size() > wanted.size())
    {
        ravo2::SecurityDeviceDataClear clear(port);
        clear.clear(individualAddress());
        image->setSecureDevices({});
        // The gateway's list is empty now: every entry written below is
        // appended, so the image holds exactly what was written.
        copy.clear();
    }
    bool appended = false;
    for (std::size_t k = 0; k < wanted.size(); ++k)
    {
        // The comparison looks at the image itself, which is why the image's list is emptied right
        // after the clear: each wanted entry then has no counterpart and counts as modified.
        if (!isSecureDeviceModified(k))
            continue;
        const SecureDeviceData entry = wanted[k]->snapshot();
        ravo2::SecurityDeviceDataWrite write(port);
        write.write(individualAddress(), static_cast<uint8_t>(k), entry.enoId, entry.slf, entry.rlc, entry.key);
        // Positions below the held size are updated, later ones appended. Appending keeps
        // positions aligned because an index the image lacks always counts as modified and is
        // never skipped.
        if (k < copy.size())
            copy[k]->assign(wanted[k]);
        else
        {
            copy.push_back(std::make_shared<SecureDeviceData>(entry));
            appended = true;
        }
    }
    if (appended)
        image->setSecureDevices(copy);
}

// Changes one byte of the ID base and returns whether a write was needed. When the image already
// has this sub id, it returns false without asking for a port.
bool ConfigurationTransfer::writeIdBase(uint8_t subId)
{
    const auto image = remoteImage();
    auto idBase = image->idBase();
    // The byte is accessed by index below, so the base must be longer than SUB_ID_INDEX; an
    // unread, empty base ends here.
    if (idBase.size() <= ravo2::IDBaseWrite::SUB_ID_INDEX)
        throw Poco::RangeException("The EnOcean ID base has not been read");
    if (idBase[ravo2::IDBaseWrite::SUB_ID_INDEX] == subId)
        return false;
    // Requested before either model is touched, so a closed connection throws with both still
    // unchanged.
    const auto port = servicePort();
    idBase[ravo2::IDBaseWrite::SUB_ID_INDEX] = subId;
    if (const auto reference = referenceModel())
        reference->setIdBase(idBase);
    ravo2::IDBaseWrite write(port);
    write.write(individualAddress(), subId);
    image->setIdBase(idBase);
    return true;
}

// --- The two models ----------------------------------------------------------

DeviceModel::Ptr ConfigurationTransfer::model(int index) const
{
    // The same numbering as in setModel(): 0 is the image, 1 the reference.
    if (index == 0)
        return remoteImage();
    if (index == 1)
        return referenceModel();
    return nullptr;
}

// Any index other than 0 and 1 is ignored. Only the replacement of the reference by a different
// object is announced; setting the same pointer again is not.
void ConfigurationTransfer::setModel(const DeviceModel::Ptr& model, int index)
{
    bool other = false;
    {
        std::lock_guard<std::mutex> guard(_modelMutex);
        if (index == 0)
            _remoteImage = model;
        else if (index == 1)
        {
            other = model != _referenceModel;
            _referenceModel = model;
        }
    }
    // Called after the guard is gone: _modelMutex is not recursive, so a receiver calling
    // referenceModel() under it would lock the same mutex twice.
    if (other)
        referenceModelChanged();
}

// Sets the address in both models. The image's address is the one that reads and writes are sent
// to.
void ConfigurationTransfer::setIndividualAddress(uint16_t address)
{
    remoteImage()->setIndividualAddress(address);
    if (const auto reference = referenceModel())
        reference->setIndividualAddress(address);
}

uint16_t ConfigurationTransfer::individualAddress() const
{
    return static_cast<uint16_t>(remoteImage()->individualAddress());
}

// Does nothing without a reference or when the reference lacks the channel. The image is left
// alone, so the new links show as modified until they are written.
void ConfigurationTransfer::setReferenceLinks(std::size_t channel, const std::vector<Channel::Link>& links)
{
    const auto reference = referenceModel();
    const auto target = reference ? reference->channel(channel) : nullptr;
    if (target)
        target->setLinks(links);
}

uint32_t ConfigurationTransfer::appId() const
{
    return remoteImage()->appId();
}

std::vector<uint8_t> ConfigurationTransfer::idBase() const
{
    return remoteImage()->idBase();
}

Channel::Ptr ConfigurationTransfer::channel(std::size_t index) const
{
    return remoteImage()->channel(index & 0xFF);
}

std::vector<Channel::Ptr> ConfigurationTransfer::channels() const
{
    return remoteImage()->channels();
}

// Throws for a channel the image does not have, whereas channel() returns null for it.
std::vector<Channel::Link> ConfigurationTransfer::channelLinks(std::size_t index) const
{
    const auto found = channel(index);
    if (!found)
        fail(QT_TRANSLATE_NOOP("RemoteControl", "Channel out of range"));
    return found->links();
}

std::size_t ConfigurationTransfer::channelCount() const
{
    return remoteImage()->channelCount();
}

uint8_t ConfigurationTransfer::remainingCycles() const
{
    return remoteImage()->remainingCycles();
}

std::vector<SecureDeviceData::Ptr> ConfigurationTransfer::secureDevices() const
{
    return remoteImage()->secureDevices();
}

// --- Copies into the reference model ----------------------------------------

void ConfigurationTransfer::copyIdBaseToReference()
{
    if (const auto reference = referenceModel())
        reference->setIdBase(remoteImage()->idBase());
}

// Serial number and download counter are the two values deviceChanged() compares, so this copy
// makes the reference match the device as last read.
void ConfigurationTransfer::copyDeviceInfoToReference()
{
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    reference->setSerialNumber(image->serialNumber());
    reference->setManufacturer(image->manufacturer());
    reference->setDownloadCounter(image->downloadCounter());
    reference->setVersion(image->version());
}

void ConfigurationTransfer::copyDeviceConfigurationToReference()
{
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    // Gives the reference the image's channel count. copyLinksToReference() and
    // copyChannelSecurityToReference() skip channels the reference lacks, so this has to run
    // before them.
    reference->resizeChannels(image->channelCount());
    reference->setAppId(image->appId());
    reference->setAppVersion(image->appVersion());
    const std::string name = image->deviceName();
    reference->setDeviceName(name);
    deviceNameChanged(name);
    reference->setRemainingCycles(image->remainingCycles());
    reference->setIdBase(image->idBase());
}

void ConfigurationTransfer::copyLinksToReference()
{
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    for (std::size_t i = 0; i < reference->channelCount(); ++i)
    {
        const auto remote = image->channel(i);
        const auto theirs = reference->channel(i);
        // A channel that exists in only one model is skipped, without a call to linksChanged().
        if (!remote || !theirs)
            continue;
        theirs->setLinks(remote->links());
        linksChanged(static_cast<int>(i));
    }
}

void ConfigurationTransfer::copyRemainingCyclesToReference()
{
    if (const auto reference = referenceModel())
        reference->setRemainingCycles(remoteImage()->remainingCycles());
}

void ConfigurationTransfer::copyChannelSecurityToReference()
{
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    for (std::size_t i = 0; i < image->channelCount(); ++i)
    {
        const auto remote = image->channel(i);
        const auto theirs = reference->channel(i);
        if (!remote || !theirs)
            continue;
        const ChannelSecurity security = remote->security();
        // setSecurity() emits `changed` even for equal data, so equal channels are left out here.
        // channelSecurityCopied() is thereby called only for channels that really changed.
        if (security == theirs->security())
            continue;
        theirs->setSecurity(security);
        channelSecurityCopied(static_cast<unsigned int>(i));
    }
}

void ConfigurationTransfer::copySecureDevicesToReference()
{
    const auto reference = referenceModel();
    if (!reference)
        return;
    const auto image = remoteImage();
    const std::size_t count = image->secureDeviceCount();
    // Brings the reference to the image's length first, which drops surplus entries and makes
    // every index below valid for setSecureDevice().
    reference->resizeSecureDevices(count);
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto remote = image->secureDevice(k);
        const auto theirs = reference->secureDevice(k);
        // Equal entries are skipped, so secureDeviceCopied() names just the replaced ones. An
        // entry missing in the reference is always set.
        if (!remote || (theirs && remote->snapshot() == theirs->snapshot()))
            continue;
        reference->setSecureDevice(k, remote);
        secureDeviceCopied(static_cast<unsigned int>(k));
    }
}

// --- Comparisons -------------------------------------------------------------

bool ConfigurationTransfer::isModified() const
{
    // Without a reference there is nothing to compare, so the answer is false, although the checks
    // on single items answer true in that case.
    const auto reference = referenceModel();
    if (!reference)
        return false;
    const auto image = remoteImage();
    if (image->channelCount() != reference->channelCount())
        return true;
    for (std::size_t i = 0; i < image->channelCount(); ++i)
    {
        const auto remote = image->channel(i);
        // A channel that is null in the image skips the link loop, but the key check below then
        // reports it as modified.
        for (std::size_t j = 0; remote && j < remote->linkCount(); ++j)
            if (isLinkModified(i, j))
                return true;
        if (isChannelKeyModified(i) || isChannelRlcModified(i))
            return true;
    }
    return secureDevicesDiffer();
}

// Different slot counts make every slot of the channel count as modified: with two slots against
// three, even an equal slot 0 gives true.
bool ConfigurationTransfer::isLinkModified(std::size_t channel, std::size_t slot) const
{
    const auto pair = channelPair(remoteImage(), referenceModel(), channel);
    if (!pair.first)
        return true;
    const std::size_t count = pair.first->linkCount();
    if (count != pair.second->linkCount())
        return true;
    // Two channels without slots are equal. Returning here also avoids link(), which throws for an
    // index that is not below the count.
    if (count == 0)
        return false;
    return pair.first->link(slot) != pair.second->link(slot);
}

// True also when either model lacks the channel or there is no reference.
bool ConfigurationTransfer::isChannelKeyModified(std::size_t channel) const
{
    const auto pair = channelPair(remoteImage(), referenceModel(), channel);
    return !pair.first || pair.first->security().key != pair.second->security().key;
}

bool ConfigurationTransfer::isChannelRlcModified(std::size_t channel) const
{
    const auto pair = channelPair(remoteImage(), referenceModel(), channel);
    return !pair.first || pair.first->security().rlc != pair.second->security().rlc;
}

bool ConfigurationTransfer::secureDevicesDiffer() const
{
    const auto reference = referenceModel();
    if (!reference)
        return false;
    // The lengths are compared first; after that both lists have the same indexes and are compared
    // position by position, so the same entries in another order count as a difference.
    const std::size_t count = remoteImage()->secureDeviceCount();
    if (count != reference->secureDeviceCount())
        return true;
    for (std::size_t k = 0; k < count; ++k)
        if (isSecureDeviceModified(k))
            return true;
    return false;
}

// Compares whole entries, while the three methods below look at one field each. A missing entry
// counts as modified, which makes writeSecureDevices() write entries the image does not have yet.
bool ConfigurationTransfer::isSecureDeviceModified(std::size_t index) const
{
    const auto pair = devicePair(remoteImage(), referenceModel(), index);
    return !pair.first || !(pair.first->snapshot() == pair.second->snapshot());
}

bool ConfigurationTransfer::isSecureDeviceKeyModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(
        remoteImage(), referenceModel(), index, [](const SecureDeviceData& d) { return d.key; });
}

bool ConfigurationTransfer::isSecureDeviceRlcModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(
        remoteImage(), referenceModel(), index, [](const SecureDeviceData& d) { return d.rlc; });
}

bool ConfigurationTransfer::isSecureDeviceSlfModified(std::size_t index) const
{
    return secureDeviceFieldDiffers(
        remoteImage(), referenceModel(), index, [](const SecureDeviceData& d) { return d.slf; });
}

// Returns the first match, so of two entries with the same id the lower index wins. The value 0xFF
// means not found; the search therefore ends at index 254, the highest one it can return.
uint8_t ConfigurationTransfer::indexOfSecureDevice(const std::vector<uint8_t>& enoId) const
{
    const auto devices = remoteImage()->secureDevices();
    for (std::size_t k = 0; k < devices.size() && k < 0xFF; ++k)
        if (devices[k]->snapshot().enoId == enoId)
            return static_cast<uint8_t>(k);
    return 0xFF;
}
