/*
 * Presents KNXnet/IP routing as a port whose settings are properties. Opening builds the parts
 * from them: a channel for the configured group, a second one for the system group where that
 * differs, and a timer synchronisation when routing is secure. Signal connections carry packets
 * and events of the channels into the port. The parts are published and taken back under
 * _partsMutex, and releaseParts is the common way down before an open, after a failed one, on
 * close and on destruction. The backbone key belongs to the group, so a change of group and a
 * secure open both apply the keyring again. Device operations are answered locally.
 */
#include "access/ip/routing/RoutingPort.h"

#include "access/core/AccessException.h"
#include "access/core/PortKeys.h"
#include "access/ip/routing/RoutingPortEnumerator.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "knxsecurity/KnxSecurityException.h"
#include "knxsecurity/TimerSyncStateMachine.h"
#include "utility/ExceptionText.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Net/NetworkInterface.h>

#include <algorithm>

namespace lumora {
namespace access {

namespace {

const char* const FILTER_DESTINATION_HELP =
    "Enable or disable filter destination individual address.\n"
    "If enabled individual addressed telegrams for other destinations will not be routed.\n"
    "Only effected, if layer is in link layer. If the layer is raw mode, then all telegrams will be routed.\n"
    "\n"
    "true = enabled:\n"
    "\t- group addressed telegrams and broadcast addressed: route\n"
    "\t- broadcast telegrams: route\n"
    "\t- individual addressed telegrams: route only when destination individual address is our individual address\n"
    "false = disabled:\n"
    "\t- route all";

/// Keys of the table that get a description (and "ro" false).
const std::pair<const std::string*, const char*> DESCRIPTIONS[] = {
    {&keys::ROUTING_MULTICAST_ADDRESS, "Multicast Address"},
    {&keys::ROUTING_NETWORK_INTERFACE, "Network Interface Address"},
    {&keys::ROUTING_TIME_TO_LIVE, "Time to Live"},
    {&keys::ROUTING_FILTER_DESTINATION, "Filter Destination IA"},
    {&keys::ROUTING_AUTO_ADAPT, "Auto Adapt"},
    {&keys::ROUTING_DELAY_TIME, "Delay Time"},
    {&keys::ROUTING_SECURITY_IS_SECURE, "Secure KNXnet/IP Routing"},
    {&keys::ROUTING_SECURITY_BACKBONE_KEY, "Backbone Key"},
};

// The tables hold pointers to the keys, not copies, so they do not depend on the key strings being
// constructed before them at program start.
const std::string* const WRITEABLE_KEYS[] = {
    &keys::KNX_SERIAL_NUMBER,
    &keys::ROUTING_MULTICAST_ADDRESS,
    &keys::ROUTING_NETWORK_INTERFACE,
    &keys::ROUTING_TIME_TO_LIVE,
    &keys::ROUTING_SECURITY_IS_SECURE,
    &keys::ROUTING_SECURITY_BACKBONE_KEY,
};

// Hidden settings still count: ROUTING_AUTO_ADAPT and ROUTING_DELAY_TIME are in CONFIGURATION_KEYS
// as well.
const std::string* const HIDDEN_KEYS[] = {
    &keys::KNX_PROTOCOL,
    &keys::KNX_SUPPORTED_PROTOCOLS,
    &keys::KNX_KNX_BUS_STATE,
    &keys::KNX_IS_TLL_SUPPORTED,
    &keys::ROUTING_AUTO_ADAPT,
    &keys::ROUTING_DELAY_TIME,
};

// getConfigurationKeys adds these to the keys of the base port. A new routing setting has to be
// entered here to be reported as configuration.
const std::string* const CONFIGURATION_KEYS[] = {
    &keys::KNX_INDIVIDUAL_ADDRESS,
    &keys::KNX_SERIAL_NUMBER,
    &keys::ROUTING_MULTICAST_ADDRESS,
    &keys::ROUTING_NETWORK_INTERFACE,
    &keys::ROUTING_TIME_TO_LIVE,
    &keys::ROUTING_FILTER_DESTINATION,
    &keys::ROUTING_AUTO_ADAPT,
    &keys::ROUTING_DELAY_TIME,
    &keys::ROUTING_SECURITY_IS_SECURE,
    &keys::ROUTING_SECURITY_BACKBONE_KEY,
};

// In bytes. The default key, the limits of the property and checkBackboneKey all use it, so they
// agree on one length.
constexpr uint32_t BACKBONE_KEY_SIZE = 16;

Poco::Logger& logger()
{
    return Poco::Logger::get("knx.access.RoutingPort");
}

} // namespace

RoutingPort::RoutingPort()
{
    initRoutingProperties();
}

RoutingPort::~RoutingPort()
{
    // The close has to run in this destructor: once it is done, a virtual call from a base class
    // no longer reaches this class's closeImpl. Exceptions are logged and dropped, as none may
    // leave a destructor.
    utility::dropExceptions(logger(), "Closing the routing port on destruction", [this] { close(); });
    // Repeated in case the close threw before it got this far. Disconnecting twice does no harm,
    // and releaseParts finds empty pointers the second time.
    _mainRxConnection.disconnect();
    _mainEventConnection.disconnect();
    _systemRxConnection.disconnect();
    _systemEventConnection.disconnect();
    releaseParts();
}

// Sets values and attributes together, because both the constructor and resetProperties rely on it
// to bring back the complete initial state.
void RoutingPort::initRoutingProperties()
{
    setProperty(keys::PORT_TYPE, keys::ROUTING_PORT_TYPE);
    setProperty(keys::KNX_MASK_VERSION, 0xFFFEu);
    setProperty(keys::KNX_MEDIA_TYPES, static_cast<uint32_t>(MEDIUM_IP));
    setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0xFF12u);
    setProperty(keys::KNX_SERIAL_NUMBER, keys::DEFAULT_ROUTING_SERIAL_NUMBER);
    setProperty(keys::ROUTING_MULTICAST_ADDRESS, keys::DEFAULT_ROUTING_MULTICAST_ADDRESS);
    setProperty(keys::ROUTING_NETWORK_INTERFACE, keys::DEFAULT_ROUTING_NETWORK_INTERFACE);
    setProperty(keys::ROUTING_TIME_TO_LIVE, 16u);
    setProperty(keys::ROUTING_FILTER_DESTINATION, true);
    setProperty(keys::ROUTING_AUTO_ADAPT, true);
    setProperty(keys::ROUTING_DELAY_TIME, 20u);
    setProperty(keys::ROUTING_SECURITY_IS_SECURE, false);
    setProperty(keys::ROUTING_SECURITY_BACKBONE_KEY, std::vector<unsigned char>(BACKBONE_KEY_SIZE, 0));
    // The property exists but is empty until a count is known; getDescription tests for exactly
    // this.
    setProperty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES, Poco::Dynamic::Var());

    for (const auto& entry : DESCRIPTIONS)
    {
        utility::setPropertyDescription(*this, *entry.first, entry.second);
        utility::setPropertyReadOnly(*this, *entry.first, false);
    }
    utility::setPropertyDescription(*this, keys::ROUTING_NUMBER_OF_ROUTING_DEVICES, "Number of routing devices");
    utility::setPropertyReadOnly(*this, keys::ROUTING_NUMBER_OF_ROUTING_DEVICES, true);
    utility::setPropertyReadOnly(*this, keys::KNX_SERIAL_NUMBER, false);
    utility::setPropertyAdditionalDescription(*this, keys::ROUTING_FILTER_DESTINATION, FILTER_DESTINATION_HELP);
    utility::setPropertyAdditionalDescription(*this, keys::ROUTING_SECURITY_BACKBONE_KEY,
        "Security backbone key. Used when 'Secure KNXnet / IP Routing' is enabled");
    // Minimum and maximum are equal, which describes one permitted length. checkBackboneKey tests
    // the length itself before a secure open.
    utility::setPropertyMin(*this, keys::ROUTING_SECURITY_BACKBONE_KEY, BACKBONE_KEY_SIZE);
    utility::setPropertyMax(*this, keys::ROUTING_SECURITY_BACKBONE_KEY, BACKBONE_KEY_SIZE);
    for (const std::string* key : WRITEABLE_KEYS)
        utility::setPropertyWriteableMode(*this, *key, 1);
    for (const std::string* key : HIDDEN_KEYS)
        utility::setPropertyVisible(*this, *key, false);
    utility::setPropertyVisible(*this, keys::KNX_KEYRING_ID, true);
    utility::setPropertyWriteableMode(*this, keys::KNX_LAYER, 3);
}

// Properties.

std::string RoutingPort::getDescription() const
{
    const std::string group = getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS);
    const std::string networkInterface = getAs<std::string>(keys::ROUTING_NETWORK_INTERFACE);
    if (hasProperty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES) && !isPropertyEmpty(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES))
        return Poco::format("%s on %s (%u x)", group, networkInterface,
            getAs<unsigned>(keys::ROUTING_NUMBER_OF_ROUTING_DEVICES));
    return Poco::format("%s on %s", group, networkInterface);
}

// Two keys need more than a stored value: the backbone key goes through setBackboneKey, and a new
// multicast address brings the keyring's key for that group with it. All other keys are left to
// the base port.
void RoutingPort::setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value)
{
    if (key == keys::ROUTING_SECURITY_BACKBONE_KEY)
    {
        if (value.isEmpty())
            throw Poco::InvalidAccessException("Can not convert empty value.");
        // extract converts nothing: a value of any other type, such as a text with hex digits,
        // throws.
        setBackboneKey(value.extract<std::vector<unsigned char>>());
        return;
    }
    if (key != keys::ROUTING_MULTICAST_ADDRESS)
    {
        KnxPort::setPropertyChecked(key, value);
        return;
    }
    if (value.isEmpty())
        throw Poco::InvalidAccessException("Can not convert empty value.");
    const std::string group = value.convert<std::string>();
    // Setting the same group again ends here and touches neither the keyring nor the timer
    // synchronisation.
    if (hasProperty(key) && !isPropertyEmpty(key) && getAs<std::string>(key) == group)
        return;
    // The new group with the old group's key would be half a setting: when
    // the keyring has no key for the new group, the old group and its key stay.
    const Poco::Dynamic::Var previousGroup = getProperty(key);
    const Poco::Dynamic::Var previousKey = getProperty(keys::ROUTING_SECURITY_BACKBONE_KEY);
    // The new group must be stored first, because applyKeyring reads it from the property to look
    // up the matching key.
    setProperty(key, group);
    try
    {
        applyKeyringId();
    }
    catch (...)
    {
        // The old values go back through setProperty and not through the checked setter, which
        // would apply the keyring once more.
        setProperty(key, previousGroup);
        setProperty(keys::ROUTING_SECURITY_BACKBONE_KEY, previousKey);
        throw;
    }
    // The shared pointer keeps the state machine alive during the call, even if another thread
    // closes the port meanwhile. It is null while no secure routing is open.
    const auto sync = timerSync();
    if (isSecure() && sync)
        sync->onTimer();
}

void RoutingPort::getConfigurationKeys(std::set<std::string>& configurationKeys) const
{
    KnxPort::getConfigurationKeys(configurationKeys);
    for (const std::string* key : CONFIGURATION_KEYS)
        configurationKeys.insert(*key);
}

void RoutingPort::resetProperties()
{
    // The base goes first, so that the routing defaults win for keys that both set.
    KnxPort::resetProperties();
    initRoutingProperties();
}

void RoutingPort::enumerate(std::vector<utility::PropertyCollection>& interfaces)
{
    RoutingPortEnumerator::enumerate(interfaces);
}

// Secure routing keys.

RoutingPort::Bytes RoutingPort::getBackboneKey() const
{
    const std::vector<unsigned char> key =
        getProperty(keys::ROUTING_SECURITY_BACKBONE_KEY).extract<std::vector<unsigned char>>();
    return Bytes(key.begin(), key.end());
}

void RoutingPort::setBackboneKey(const Bytes& key)
{
    const std::vector<unsigned char> bytes(key.begin(), key.end());
    // An unchanged key must not trigger the timer synchronisation. The length is not looked at
    // here; a wrong one is refused when a secure open calls checkBackboneKey.
    if (getProperty(keys::ROUTING_SECURITY_BACKBONE_KEY).extract<std::vector<unsigned char>>() == bytes)
        return;
    setProperty(keys::ROUTING_SECURITY_BACKBONE_KEY, bytes);
    const auto sync = timerSync();
    if (isSecure() && sync)
        sync->onTimer();
}

void RoutingPort::applyKeyring(const std::string& keyringId)
{
    if (!keyringId.empty())
    {
        // The key is looked up by the group now in the property. If the lookup throws, the old key
        // and the read-only state stay as they were.
        const auto keyring = knxsecurity::KeyringManager::instance().getKeyring(keyringId);
        if (keyring)
            setBackboneKey(keyring->getBackboneKey(getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS)));
        else
        {
            // The key stays as it was; without this line a secure open would
            // go on with it and fail later, if at all, for another reason.
            logger().warning(Poco::format(
                "No keyring \"%s\" is registered: the backbone key stays as it was", keyringId));
        }
    }
    // While a keyring id is set the key is not meant to be edited by hand, even if that keyring is
    // not registered. An empty id keeps the key's value and makes the property writable again.
    utility::setPropertyReadOnly(*this, keys::ROUTING_SECURITY_BACKBONE_KEY, !keyringId.empty());
}

void RoutingPort::clearKeyringId()
{
    KnxPort::clearKeyringId();
    // The key is cleared along with the id, so that a key taken from the keyring does not remain
    // in the property without it.
    setProperty(keys::ROUTING_SECURITY_BACKBONE_KEY, std::vector<unsigned char>(BACKBONE_KEY_SIZE, 0));
}

bool RoutingPort::isSecure() const
{
    return getPropertyOrDefault(keys::ROUTING_SECURITY_IS_SECURE, false).convert<bool>();
}

void RoutingPort::checkBackboneKey() const
{
    // The cleared key is public knowledge: routing "secured" with it protects nothing.
    const Bytes key = getBackboneKey();
    // The length comes first because all_of is true for an empty range: an empty key would
    // otherwise be reported as an all-zero one.
    if (key.size() != BACKBONE_KEY_SIZE)
        throw knxsecurity::SecurityArgumentException("The backbone key must have 16 bytes");
    if (std::all_of(key.begin(), key.end(), [](uint8_t byte) { return byte == 0; }))
        throw knxsecurity::SecurityArgumentException(
            "Secure routing needs a backbone key: the all-zero key is refused");
}

// Open and close.

std::string RoutingPort::chooseInterfaceAddress()
{
    const std::string configured = getAs<std::string>(keys::ROUTING_NETWORK_INTERFACE);
    const Poco::Net::IPAddress address(configured);
    // A specific address is returned without checking that it exists on this host; the channel
    // finds that out when it opens.
    if (!address.isWildcard())
        return address.toString();
    for (const Poco::Net::NetworkInterface& candidate : Poco::Net::NetworkInterface::list(true, true))
    {
        const auto& addresses = candidate.addressList();
        // Checked before the first address is read below, since front() on an empty list is
        // undefined.
        if (addresses.empty() || !candidate.supportsIPv4() || !candidate.supportsMulticast())
            continue;
        const Poco::Net::IPAddress first = addresses.front().get<Poco::Net::NetworkInterface::IP_ADDRESS>();
        if (first.isLoopback())
            continue;
        // The choice is written back, so the property shows the address in use and later opens
        // take it directly instead of searching again, until the property is set to the wildcard
        // once more.
        setProperty(keys::ROUTING_NETWORK_INTERFACE, first.toString());
        return first.toString();
    }
    // No interface was suitable: the property stays as it is and the caller gets the wildcard
    // address.
    return address.toString();
}

std::shared_ptr<KnxNetIpRoutingChannel> RoutingPort::openChannel(const std::string& group,
    const std::string& interfaceAddress, int timeToLive, bool systemChannel, boost::signals2::scoped_connection& rx,
    boost::signals2::scoped_connection& event)
{
    auto channel = std::make_shared<KnxNetIpRoutingChannel>();
    channel->multicastAddress = group;
    channel->interfaceAddress = interfaceAddress;
    channel->timeToLive = timeToLive;
    channel->systemChannel = systemChannel;
    channel->open();
    // Connected after a successful open, so an open that throws leaves rx and event as they were.
    // Assigning to a scoped connection drops the one it held before. The slots capture this port,
    // which is why the connections must be cut before it goes away.
    rx = channel->getRxPacketSignal().connect([this](connector::Packet::Ptr packet) { onRcvdPacket(packet); });
    event = channel->getEventSignal().connect([this](unsigned long number) { notifyEvent(number); });
    return channel;
}

void RoutingPort::openImpl()
{
    // Clears away what an earlier open left behind, so that two sets of channels never deliver to
    // the port side by side.
    releaseParts();
    try
    {
        const std::string group = getAs<std::string>(keys::ROUTING_MULTICAST_ADDRESS);
        const int timeToLive = static_cast<int>(getAs<unsigned>(keys::ROUTING_TIME_TO_LIVE));
        const bool secure = isSecure();
        if (secure)
        {
            // The keyring's key for the group in force now, or the keyring's
            // own failure: not a later refusal of a key it never set.
            applyKeyringId();
            // Refused before a socket is opened, so a bad key causes no traffic and leaves no
            // channel to undo.
            checkBackboneKey();
        }
        const std::string interfaceAddress = chooseInterfaceAddress();
        auto mainChannel =
            openChannel(group, interfaceAddress, timeToLive, false, _mainRxConnection, _mainEventConnection);
        {
            // The mutex guards the pointer alone. The channel was opened outside it, so callers of
            // timerSync are not held up by network calls.
            std::lock_guard<std::mutex> lock(_partsMutex);
            _mainChannel = mainChannel;
        }
        // When the configured group is the system group, the main channel already receives the
        // system broadcasts, and a second channel would deliver them twice.
        if (group != keys::SYSTEM_MULTICAST_ADDRESS)
        {
            auto systemChannel = openChannel(keys::SYSTEM_MULTICAST_ADDRESS, interfaceAddress, timeToLive, true,
                _systemRxConnection, _systemEventConnection);
            std::lock_guard<std::mutex> lock(_partsMutex);
            _systemChannel = systemChannel;
        }
        KnxPort::openImpl();
        if (secure)
        {
            auto sync = std::make_shared<knxsecurity::TimerSyncStateMachine>();
            // The callback is set before the machine is published in _timerSync, so no other
            // thread can get hold of one that cannot send yet.
            sync->setTimerNotifyCallback(
                [this](uint64_t value, bool own, const std::vector<uint8_t>& serialNumber, uint16_t tag) {
                    sendTimerNotify(value, own, serialNumber, tag);
                });
            std::lock_guard<std::mutex> lock(_partsMutex);
            _timerSync = sync;
        }
        // Comes last: isOpenImpl reports true once all parts are in place, and an exception on the
        // way here never sets it.
        _open.exchange(true);
    }
    catch (...)
    {
        // Takes down whatever was built so far, for example the main channel when opening the
        // system channel failed.
        releaseParts();
        throw;
    }
}

void RoutingPort::releaseParts()
{
    std::shared_ptr<knxsecurity::TimerSyncStateMachine> sync;
    std::shared_ptr<KnxNetIpRoutingChannel> mainChannel;
    std::shared_ptr<KnxNetIpRoutingChannel> systemChannel;
    {
        // The pointers are moved out under the lock and the parts are shut down after it is
        // released. The waiting below could otherwise deadlock with a thread that needs this mutex
        // to finish. A second call finds empty pointers and has nothing left to close.
        std::lock_guard<std::mutex> lock(_partsMutex);
        sync.swap(_timerSync);
        mainChannel.swap(_mainChannel);
        systemChannel.swap(_systemChannel);
    }
    // The timer synchronisation first: its timer thread sends on the channels.
    // Clearing the callback waits for a running one; a sender still holding
    // the machine (readMcTimer) can no longer reach this port through it.
    if (sync)
        sync->setTimerNotifyCallback(knxsecurity::TimerSyncStateMachine::TimerNotifyCallback());
    sync.reset();
    // Cut before the channels are closed, so that events raised by the closing no longer reach the
    // port.
    _mainRxConnection.disconnect();
    _mainEventConnection.disconnect();
    _systemRxConnection.disconnect();
    _systemEventConnection.disconnect();
    // Each close has its own guard: a failure on the system channel must not keep the main channel
    // open.
    if (systemChannel)
        utility::dropExceptions(logger(), "Closing the system channel", [&] { systemChannel->close(); });
    if (mainChannel)
        utility::dropExceptions(logger(), "Closing the main channel", [&] { mainChannel->close(); });
}

void RoutingPort::closeImpl()
{
    releaseParts();
    // Cleared after the parts are gone, so isOpenImpl still reports true while the shutdown is
    // running.
    _open.exchange(false);
}

bool RoutingPort::isOpenImpl()
{
    return _open.load();
}

std::shared_ptr<knxsecurity::TimerSyncStateMachine> RoutingPort::timerSync() const
{
    // Returns a copy taken under the lock. The caller must test it for null and can then use it
    // without the mutex, even while releaseParts runs.
    std::lock_guard<std::mutex> lock(_partsMutex);
    return _timerSync;
}

// Local device operations: no interface device behind the port.

void RoutingPort::writeIndividualAddress(unsigned address)
{
    // Nothing goes out on the bus: the property is the one place where this address is kept.
    setProperty(keys::KNX_INDIVIDUAL_ADDRESS, address);
}

void RoutingPort::writeSerialNumber(const Poco::Dynamic::Var&)
{
}

void RoutingPort::readSerialNumber(std::vector<unsigned char>& serialNumber)
{
    // Reading also writes the property, so a serial number stored there before is replaced by the
    // default.
    serialNumber = keys::DEFAULT_ROUTING_SERIAL_NUMBER;
    setProperty(keys::KNX_SERIAL_NUMBER, serialNumber);
}

void RoutingPort::writeManufacturerId(unsigned)
{
    // Unlike writeSerialNumber, which accepts the call and does nothing, this write is reported to
    // the caller as an error.
    throw WriteLocalDeviceMgmtException("Manufacturer id is read only", 0x1008);
}

uint16_t RoutingPort::readManufacturerId()
{
    // The property is updated on the way, so that it agrees with the returned value;
    // readMaxApduLength does the same.
    setProperty(keys::KNX_MANUFACTURER_ID, static_cast<unsigned>(MANUFACTURER_CODE));
    return MANUFACTURER_CODE;
}

unsigned RoutingPort::readMaxApduLength()
{
    setProperty(keys::KNX_MAX_APDU_LENGTH, 254u);
    return 254;
}

uint32_t RoutingPort::readSupportedProtocolsImpl()
{
    return PROTOCOL_CEMI;
}

// cEMI is the one protocol reported as supported, so there is nothing to switch and the argument
// is ignored.
void RoutingPort::writeProtocolImpl(uint32_t)
{
}

uint32_t RoutingPort::readProtocolImpl()
{
    return PROTOCOL_CEMI;
}

uint32_t RoutingPort::readSupportedLayersImpl()
{
    // A bit mask: link layer and raw mode are both offered.
    return LAYER_LINK | LAYER_RAW;
}

uint32_t RoutingPort::writeLayerImpl(uint32_t layer)
{
    // No device has to confirm the layer, so the requested value is returned as it came, without a
    // check against the supported ones.
    return layer;
}

uint32_t RoutingPort::readLayerImpl()
{
    return LAYER_LINK;
}

} // namespace access
} // namespace lumora
