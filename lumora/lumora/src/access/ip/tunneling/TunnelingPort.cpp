/*
 * Runs a KNX port over two KNXnet/IP connections to one server: the tunnel opens with the port and
 * carries bus traffic, the management connection opens on demand for local management and
 * transport telegrams. Opening reads the server's description into the port's properties and then
 * takes security keys and connection parameters from them, so the properties are the state these
 * steps share and their order matters. Packets and events of both connections return through
 * guarded slots, which forward them to the port's listeners or update bus state and tunnel
 * address. From tunnelling version 2 on, some device data goes through tunnelling features instead
 * of device management.
 */
#include "access/ip/tunneling/TunnelingPort.h"

#include "access/core/AccessException.h"
#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "access/core/TransportPacket.h"
#include "access/ip/details/KnxNetIpDescriptionClient.h"
#include "access/ip/tunneling/KnxNetIpPacket.h"
#include "access/ip/tunneling/TunnelingPortEnumerator.h"
#include "access/ip/tunneling/TunnelingPortProperties.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "connector/TagPacket.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "frame/knxnetip/body/TunnelingFeatureBody.h"
#include "knx/MessageCodes.h"
#include "knxsecurity/IpSecurity.h"
#include "knxsecurity/Keyring.h"
#include "knxsecurity/KeyringManager.h"
#include "utility/ExceptionText.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <algorithm>

namespace lumora {
namespace access {

namespace {

constexpr uint16_t TUNNELLING_FEATURE_INFO = 0x0425;
// Feature ids as in the text table of getFeatureIdText: 3 is "ConnState", 4 "ManCode", 6
// "InterfaceIndividualAddress" and 8 "EnableFeatureInfo".
constexpr uint8_t FEATURE_CONNECTION_STATE = 3;
constexpr uint8_t FEATURE_MANUFACTURER_CODE = 4;
constexpr uint8_t FEATURE_INTERFACE_INDIVIDUAL_ADDRESS = 6;
constexpr uint8_t FEATURE_ENABLE_INFO = 8;

Poco::Logger& logger()
{
    // The name starts with "knx.", unlike the connector's "lumora.access.TunnelingConnector", so
    // log settings for one do not cover the other.
    return Poco::Logger::get("knx.access.TunnelingPort");
}

// High byte first, as the feature values need it: 0x1105 becomes 0x11, 0x05. Bits above the lower
// 16 are dropped.
std::vector<uint8_t> twoBytes(unsigned value)
{
    return {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
}

} // namespace

TunnelingPort::TunnelingPort() :
    _management(true)
{
    // The properties exist before the slots are connected, since the handlers write to them.
    initTunnelingPortProperties(*this);
    // The slots capture this and run on the connections' notification workers. Connecting them
    // through _slotGuard lets the destructor wait for a running handler and keep later ones out.
    _tunnelPacketConnection = _slotGuard.connect(_tunnel.getPacketSignal(),
        [this](connector::Packet::Ptr packet, int direction) { onConnectionPacket(packet, direction); });
    _managementPacketConnection = _slotGuard.connect(_management.getPacketSignal(),
        [this](connector::Packet::Ptr packet, int direction) { onConnectionPacket(packet, direction); });
    _tunnelEventConnection =
        _slotGuard.connect(_tunnel.getEventSignal(), [this](unsigned long event) { onTunnelEvent(event); });
    _managementEventConnection =
        _slotGuard.connect(_management.getEventSignal(), [this](unsigned long event) { onManagementEvent(event); });
}

TunnelingPort::~TunnelingPort()
{
    // Closes while the slots are still connected, so listeners still get the events of closing. An
    // exception must not leave the destructor.
    utility::dropExceptions(logger(), "Closing the tunnelling port on destruction", [this] { close(); });
    // A handler still delivering what a connection reported (a heartbeat that
    // ended it, a telegram the stack may answer through this port) reaches
    // the connections, which go below: it ends first, and none runs after.
    _slotGuard.close();
    _tunnelPacketConnection.disconnect();
    _managementPacketConnection.disconnect();
    _tunnelEventConnection.disconnect();
    _managementEventConnection.disconnect();
}

// Accessors.

std::string TunnelingPort::getIpAddress() const
{
    return getAs<std::string>(keys::TUNNELING_IP_ADDRESS);
}

void TunnelingPort::setIpAddress(const std::string& address)
{
    setProperty(keys::TUNNELING_IP_ADDRESS, address);
}

uint16_t TunnelingPort::getServerPort() const
{
    return getAs<uint16_t>(keys::TUNNELING_SERVER_PORT);
}

void TunnelingPort::setServerPort(uint16_t port)
{
    setProperty(keys::TUNNELING_SERVER_PORT, port);
}

uint8_t TunnelingPort::getUserId() const
{
    return getAs<uint8_t>(keys::TUNNELING_SECURITY_USER_ID);
}

void TunnelingPort::setUserId(uint8_t userId)
{
    setProperty(keys::TUNNELING_SECURITY_USER_ID, userId);
    // A keyring password is looked up by address and user id, so a new user id can mean a
    // different password.
    applyKeyringId();
}

void TunnelingPort::setAuthenticationCode(const std::string& code)
{
    setProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, code);
}

void TunnelingPort::setPassword(const std::string& password)
{
    setProperty(keys::TUNNELING_SECURITY_PASSWORD, password);
}

bool TunnelingPort::isTunnelingSecure() const
{
    return getAs<bool>(keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE);
}

std::vector<uint16_t> TunnelingPort::getAdditionalIndividualAddresses()
{
    // The property serves as a cache: the device is asked only while it is empty. openImpl removes
    // it, so a list read from an earlier server is not kept.
    if (isPropertyEmpty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES))
    {
        std::vector<uint16_t> addresses;
        getLocalDeviceManager().readAdditionalIndividualAddresses(addresses);
        setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, addresses);
    }
    return getProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES).extract<std::vector<uint16_t>>();
}

std::string TunnelingPort::getDeviceName()
{
    // Same caching as for the additional addresses: the name is read from the device once and then
    // served from the property.
    if (isPropertyEmpty(keys::TUNNELING_DEVICE_NAME))
    {
        std::string name;
        getLocalDeviceManager().readDeviceName(name);
        setProperty(keys::TUNNELING_DEVICE_NAME, name);
    }
    return getAs<std::string>(keys::TUNNELING_DEVICE_NAME);
}

// Properties.

std::string TunnelingPort::getDescription() const
{
    try
    {
        // The name is only used if it is already known; asking for a description never triggers a
        // read from the device.
        if (hasProperty(keys::TUNNELING_DEVICE_NAME) && !isPropertyEmpty(keys::TUNNELING_DEVICE_NAME))
            return Poco::format("%s %s", getAs<std::string>(keys::TUNNELING_DEVICE_NAME), getIpAddress());
        return getIpAddress();
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("Warning! Get description failed: " + exception.displayText());
        return "TunnelingPort";
    }
}

void TunnelingPort::setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value)
{
    // These keys need more than storing: the first three also change the device, the user id may
    // change the credentials. The branches below store with setProperty, which does not come back
    // here.
    const bool handled = key == keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS
        || key == keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES || key == keys::TUNNELING_DEVICE_NAME
        || key == keys::TUNNELING_SECURITY_USER_ID;
    if (!handled)
    {
        KnxPort::setPropertyChecked(key, value);
        return;
    }
    // Checked once for the four keys, before a branch contacts the device.
    if (value.isEmpty())
        throw Poco::InvalidAccessException("Can not convert empty value.");
    if (key == keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS)
        selectTunnelAddress(value.convert<uint16_t>());
    else if (key == keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES)
        writeAdditionalIndividualAddresses(value.extract<std::vector<uint16_t>>());
    else if (key == keys::TUNNELING_DEVICE_NAME)
    {
        const std::string name = value.convert<std::string>();
        // Refused before the device is contacted; with secure management the name cannot be
        // written from here.
        if (isManagementSecure())
            throw WriteLocalDeviceMgmtException("DeviceName is read only when security is enabled", 0x1008);
        // Device first, property second: when the write throws, the stored name still matches the
        // device.
        getLocalDeviceManager().writeDeviceName(name);
        setProperty(keys::TUNNELING_DEVICE_NAME, name);
    }
    else
    {
        setProperty(keys::TUNNELING_SECURITY_USER_ID, value.convert<uint8_t>());
        applyKeyringId();
    }
}

void TunnelingPort::getConfigurationKeys(std::set<std::string>& keys) const
{
    // Adds what is needed to set up the connection again. Values learned from the server, such as
    // the device name or the assigned tunnel address, are left out.
    KnxPort::getConfigurationKeys(keys);
    for (const std::string* key : {&keys::TUNNELING_IP_ADDRESS, &keys::TUNNELING_SERVER_PORT,
             &keys::KNX_IP_NETWORK_INTERFACE, &keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS,
             &keys::TUNNELING_USE_NAT_MODE, &keys::TUNNELING_SECURITY_AUTHENTICATION_CODE,
             &keys::TUNNELING_SECURITY_PASSWORD, &keys::TUNNELING_SECURITY_USER_ID, &keys::IP_TRANSPORT_REPETITIONS,
             &keys::IP_TRANSPORT_ACK_TIMEOUT})
        keys.insert(*key);
}

void TunnelingPort::resetProperties()
{
    KnxPort::resetProperties();
    // The same initialisation as in the constructor, run after the base reset so that the
    // tunnelling properties get their initial state back.
    initTunnelingPortProperties(*this);
}

void TunnelingPort::enumerate(std::vector<utility::PropertyCollection>& interfaces)
{
    TunnelingPortEnumerator::enumerate(interfaces);
}

// Open and close.

void TunnelingPort::openImpl()
{
    try
    {
        // A connection that was lost leaves its connector open, so remains of an earlier session
        // are closed before new parameters are set.
        closeConnections();
        // The port's keys are translated into the connector's own. A key that is absent leaves the
        // connector's current setting alone.
        if (hasProperty(keys::IP_TRANSPORT_REPETITIONS))
            _tunnel.setProperty(keys::TRANSPORT_REPETITIONS, getProperty(keys::IP_TRANSPORT_REPETITIONS));
        if (hasProperty(keys::IP_TRANSPORT_ACK_TIMEOUT))
            _tunnel.setProperty(keys::TRANSPORT_ACK_TIMEOUT, getProperty(keys::IP_TRANSPORT_ACK_TIMEOUT));
        const unsigned requested = hasProperty(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)
            ? getAs<unsigned>(keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS)
            : 0;
        // Holds the requested address, or 0 for no wish, until the server's answer replaces it
        // further down.
        setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, static_cast<uint32_t>(requested));
        // These values may come from a different server or an earlier session and must not survive
        // into this one.
        removeProperty(keys::KNX_INDIVIDUAL_ADDRESS);
        removeProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES);
        setProperty(keys::KNX_KNX_BUS_STATE, 0u);

        // Has to run before the steps below, because the security and version properties they read
        // describe this server.
        readDescription();
        // Follows the description because applyKeyring looks credentials up by the individual
        // address, which was removed above and returns with the description.
        if (hasProperty(keys::KNX_KEYRING_ID) && !isPropertyEmpty(keys::KNX_KEYRING_ID)
            && !getAs<std::string>(keys::KNX_KEYRING_ID).empty())
            applyKeyringId();

        const std::string networkInterface = getAs<std::string>(keys::KNX_IP_NETWORK_INTERFACE);
        const std::string ipAddress = getAs<std::string>(keys::TUNNELING_IP_ADDRESS);
        const uint16_t serverPort = getAs<uint16_t>(keys::TUNNELING_SERVER_PORT);
        const bool natMode = getAs<bool>(keys::TUNNELING_USE_NAT_MODE);
        const uint8_t protocol = static_cast<uint8_t>(getProperty(keys::TUNNELING_TRANSPORT_PROTOCOL).convert<unsigned>());
        const bool tunnelingSecure = getPropertyOrDefault(keys::TUNNELING_SECURITY_IS_TUNNELING_SECURE, false).convert<bool>();
        const bool managementSecure = isManagementSecure();
        // Must precede setConnectionParameters, which opens the tunnel at once and needs the keys
        // by then.
        configureSecurity(tunnelingSecure, managementSecure);

        const uint8_t coreVersion = getAs<uint8_t>(keys::TUNNELING_CORE_VERSION);
        _tunnel.setCoreVersion(coreVersion);
        // Also set before opening, since it decides between the plain and the extended connect
        // request.
        _tunnel.setRequestedIndividualAddress(static_cast<uint16_t>(requested));
        _tunnel.setConnectionParameters(networkInterface, ipAddress, serverPort, protocol, natMode);
        _management.setCoreVersion(coreVersion);
        // Only stored, not opened: sendToConnection opens this connection when the first telegram
        // for it comes.
        _management.storeConnectionParameters(networkInterface, ipAddress, serverPort, protocol, natMode);
        // The server's answer counts, not the wish: the address it assigned replaces the requested
        // one.
        setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, _tunnel.getTunnelIndividualAddress());

        KnxPort::openImpl();
        getIndividualAddress();
        // Asks the server to send feature info frames, from which onConnectionPacket learns of
        // changes in bus state and tunnel address. Version 0 or 1 is not asked.
        if (tunnelingVersion() > 1)
            _tunnel.writeFeature(FEATURE_ENABLE_INFO, {1});
        // The wish only matters when connecting, so it is hidden while the port is open; closeImpl
        // shows it again from version 2 on.
        utility::setPropertyVisible(*this, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, false);
        notifyEvent(12);
    }
    catch (...)
    {
        // A failure may come after the tunnel was opened, so both connections are closed before
        // the caller gets the exception.
        closeConnections();
        throw;
    }
}

void TunnelingPort::configureSecurity(bool tunnelingSecure, bool managementSecure)
{
    // Without security neither serial number nor credentials are needed, so the key derivation is
    // skipped. The flags are still cleared, as an earlier open may have set them.
    if (!tunnelingSecure && !managementSecure)
    {
        _tunnel.setSecure(false);
        _management.setSecure(false);
        return;
    }
    const std::vector<unsigned char> serial = getSerialNumber();
    const KnxNetIpConnector::Bytes serialNumber(serial.begin(), serial.end());
    const std::string password = getPropertyOrDefault(keys::TUNNELING_SECURITY_PASSWORD, std::string()).convert<std::string>();
    const std::string code =
        getPropertyOrDefault(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, std::string()).convert<std::string>();
    const KnxNetIpConnector::Bytes passwordKey = knxsecurity::IpSecurity::hashUserPassword(password);
    // No code gives an empty key, which tells the connector that there is none; hashing the empty
    // text would yield a key that looks real.
    const KnxNetIpConnector::Bytes codeKey =
        code.empty() ? KnxNetIpConnector::Bytes() : knxsecurity::IpSecurity::hashDeviceAuthenticationCode(code);
    const uint8_t userId = getUserId();
    const std::pair<KnxNetIpConnector*, bool> connections[] = {{&_tunnel, tunnelingSecure},
        {&_management, managementSecure}};
    for (const auto& entry : connections)
    {
        // Set for both connections, also to false: with a secure tunnel and plain management, only
        // the tunnel gets keys.
        entry.first->setSecure(entry.second);
        if (!entry.second)
            continue;
        entry.first->setAuthenticationCodeHash(codeKey);
        entry.first->setPasswordHash(passwordKey);
        entry.first->setUserId(userId);
        entry.first->setSerialNumber(serialNumber);
    }
}

void TunnelingPort::readDescription()
{
    KnxNetIpDescriptionClient client;
    const std::string ipAddress = getAs<std::string>(keys::TUNNELING_IP_ADDRESS);
    const std::string networkInterface = getAs<std::string>(keys::KNX_IP_NETWORK_INTERFACE);
    const bool natMode = getAs<bool>(keys::TUNNELING_USE_NAT_MODE);
    const uint16_t serverPort = getAs<uint16_t>(keys::TUNNELING_SERVER_PORT);
    // Uses its own client, so it works before either connection exists; openImpl and
    // readIndividualAddress rely on that.
    const KnxNetIpDeviceRecord record = client.describe(networkInterface, ipAddress, serverPort, natMode);
    updateTunnelingPortProperties(*this, record);
    const unsigned state = getPropertyOrDefault(keys::KNX_KNX_BUS_STATE, 0u).convert<unsigned>();
    // State 0 is already the stored unknown value, so there is nothing to report.
    if (state != 0)
    {
        // Stored as unknown first, so that the bus-state event comes even for an unchanged state.
        setProperty(keys::KNX_KNX_BUS_STATE, 0u);
        setKnxBusState(static_cast<KnxBusStates::State>(state));
    }
}

void TunnelingPort::closeImpl()
{
    // The version is read from the properties, so this works without a connection. Below version 2
    // the wish stays hidden.
    utility::setPropertyVisible(*this, keys::KNX_IP_TUNNEL_REQUESTED_INDIVIDUAL_ADDRESS, tunnelingVersion() >= 2);
    notifyEvent(12);
    closeConnections();
    KnxPort::closeImpl();
}

void TunnelingPort::closeConnections()
{
    // Each close is guarded by itself, so a failing tunnel does not keep the management connection
    // open, and openImpl's handler can still rethrow its own exception.
    utility::dropExceptions(logger(), "Closing the tunnelling connection", [this] { _tunnel.close(); });
    utility::dropExceptions(logger(), "Closing the management connection", [this] { _management.close(); });
}

bool TunnelingPort::isOpenImpl()
{
    // Asks for the live connection, not the connector's state: after the server ended the tunnel
    // the port counts as not open, though the connector still is.
    return _tunnel.isConnected();
}

// Traffic.

void TunnelingPort::txImpl(connector::Packet::Ptr packet)
{
    try
    {
        // Tests the connector's state here, not isConnected: a connection that was lost leaves it
        // open, and the send below then connects again.
        if (_tunnel.getState() != connector::Connector::STATE_OPEN)
            throw PortOpenException("The tunnel connection is not open", 0x1002);
        const std::shared_ptr<KnxPacket> knx = std::dynamic_pointer_cast<KnxPacket>(packet);
        // Other packet types are dropped silently; only KNX packets can be sent through the
        // tunnel.
        if (!knx)
            return;
        // The queue exists before the telegram is sent, so a confirmation that arrives quickly is
        // not missed by waitConfirm.
        connector::ScopedQueueConnectorRxQueue queue(*this);
        sendToConnection(knx);
        waitConfirm(queue, knx);
    }
    catch (Poco::Exception& exception)
    {
        if (logger().information())
            logger().information(Poco::format("Error in txImpl, %s", exception.displayText()));
        setLastErrorAndRethrow(exception);
    }
}

void TunnelingPort::sendToConnection(const std::shared_ptr<KnxPacket>& packet)
{
    const std::vector<uint8_t> bytes = packet->getBuffer();
    // The first cEMI byte is the message code and picks the connection; an empty packet counts as
    // code 0.
    const uint8_t messageCode = bytes.empty() ? 0 : bytes[0];
    KnxNetIpConnector* target = &_tunnel;
    if (knx::isManagementMessageCode(messageCode) || knx::isTransportMessageCode(messageCode))
    {
        target = &_management;
        // Checked for every such telegram, because the management connection ends itself when idle
        // and may have closed since the last one.
        if (_management.getState() != connector::Connector::STATE_OPEN)
        {
            try
            {
                _management.open();
            }
            catch (const Poco::Exception& exception)
            {
                logger().warning("Failed open management connection: " + exception.displayText());
                throw;
            }
        }
    }
    target->send(packet);
    // Reached only when the send did not throw, so listeners are not told of a telegram that
    // failed.
    notifyTx(packet);
}

void TunnelingPort::onConnectionPacket(connector::Packet::Ptr packet, int direction)
{
    // Direction 0 is received, 1 is sent. Sent KNX packets are left out because sendToConnection
    // already reports them through notifyTx.
    if (std::dynamic_pointer_cast<KnxPacket>(packet) && direction == 0)
        notifyRx(packet);
    // The tests are not exclusive: a KnxNetIpPacket is also a TransportPacket, so it is routed
    // here and still examined for feature info below.
    if (std::dynamic_pointer_cast<TransportPacket>(packet))
    {
        if (direction == 1)
            routeTransportPacketTx(packet);
        else
            routeTransportPacketRx(packet);
    }
    if (std::dynamic_pointer_cast<connector::TagPacket>(packet))
        notifyRx(packet);
    if (!std::dynamic_pointer_cast<KnxNetIpPacket>(packet))
        return;
    try
    {
        const frame::knxnetip::KnxNetIpFrame frame(packet->getBuffer());
        // Other services are handled inside the connector; only the server's unasked feature info
        // changes properties of the port.
        if (frame.getServiceType() != TUNNELLING_FEATURE_INFO)
            return;
        const frame::knxnetip::TunnelingFeatureBody body(frame.getBody().getVector().data(),
            static_cast<uint32_t>(frame.getBody().getVector().size()), false);
        const std::vector<uint8_t> value = body.getFeatureValue();
        if (body.getFeatureId() == FEATURE_CONNECTION_STATE)
        {
            const uint8_t state = getByteAt(value, 0);
            // 1 is connected, 0 is disconnected, and any other byte, such as 2, is stored as
            // unknown.
            setKnxBusState(state == 1 ? KnxBusStates::Connected
                                      : (state == 0 ? KnxBusStates::Disconnected : KnxBusStates::Unknown));
        }
        else if (body.getFeatureId() == FEATURE_INTERFACE_INDIVIDUAL_ADDRESS)
            setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, getWordAt(value, 0));
    }
    catch (...)
    {
        // A malformed feature info changes nothing.
    }
}

void TunnelingPort::onTunnelEvent(unsigned long event)
{
    onConnectionEvent(event, true);
}

void TunnelingPort::onManagementEvent(unsigned long event)
{
    onConnectionEvent(event, false);
}

void TunnelingPort::onConnectionEvent(unsigned long event, bool fromTunnel)
{
    // Bus state counts from either connection. Other events are passed on for the tunnel only;
    // otherwise a management connection closing when idle would look to listeners as if the port
    // had closed.
    if (event == KnxNetIpConnector::EVENT_KNX_BUS_CONNECTED)
        setKnxBusState(KnxBusStates::Connected);
    else if (event == KnxNetIpConnector::EVENT_KNX_BUS_DISCONNECTED)
        setKnxBusState(KnxBusStates::Disconnected);
    else if (fromTunnel)
        notifyEvent(event);
}

// Tunnel address.

void TunnelingPort::selectTunnelAddress(uint16_t address)
{
    // Without a stored address, the one the server assigned on connecting is the basis for the
    // comparison.
    if (isPropertyEmpty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS))
        setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, _tunnel.getTunnelIndividualAddress());
    const uint16_t current = getAs<uint16_t>(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS);
    // Nothing is written to the device when the address does not change.
    if (address == current)
        return;
    if (tunnelingVersion() >= 2)
    {
        // From version 2 on the server changes the tunnel's address itself. The property follows
        // only after the write succeeded.
        _tunnel.writeFeature(FEATURE_INTERFACE_INDIVIDUAL_ADDRESS, twoBytes(address));
        setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, address);
        return;
    }
    // Older servers are changed through their address list. It is read afresh rather than taken
    // from the property, since the position found in it decides which entry is overwritten.
    std::vector<uint16_t> list;
    getLocalDeviceManager().readAdditionalIndividualAddresses(list);
    const auto entry = std::find(list.begin(), list.end(), current);
    // Without the current address in the list it is unknown which entry belongs to this tunnel, so
    // nothing is written.
    if (entry == list.end())
    {
        AccessPortException exception(
            "The tunnel individual address was not found in the additional individual addresses", 0x1000);
        setLastErrorAndRethrow(exception);
    }
    // Two tunnels must not share an address, so one that is already in the list is refused before
    // the write.
    if (std::find(list.begin(), list.end(), address) != list.end())
    {
        AccessPortException exception("The address is already used for an other tunnel", 0x1000);
        setLastErrorAndRethrow(exception);
    }
    // Overwrites just this tunnel's entry: with the list 0x1101, 0x1102, 0x1103 and current
    // address 0x1102, index 1 is written. The local list is updated afterwards, so a failed write
    // leaves the properties as they were.
    getLocalDeviceManager().writeAdditionalIndividualAddress(static_cast<unsigned>(entry - list.begin()), address);
    *entry = address;
    setProperty(keys::KNX_IP_TUNNEL_INDIVIDUAL_ADDRESS, address);
    setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, list);
}

void TunnelingPort::writeAdditionalIndividualAddresses(const std::vector<uint16_t>& addresses)
{
    try
    {
        getLocalDeviceManager().writeAdditionalIndividualAddresses(addresses);
        // Stored only after the device took the list.
        setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, addresses);
    }
    catch (WriteLocalDeviceMgmtException&)
    {
        // The write's failure is what the caller must see; the read-back only
        // brings the stored list in line with the interface where it can.
        utility::dropExceptions(logger(), "Reading back the additional individual addresses", [this] {
            // The failed write may have changed part of the list, so the device is asked for what
            // it holds now.
            std::vector<uint16_t> readBack;
            getLocalDeviceManager().readAdditionalIndividualAddresses(readBack);
            setProperty(keys::KNX_IP_ADDITIONAL_INDIVIDUAL_ADDRESSES, readBack);
        });
        throw;
    }
}

// Device data.

bool TunnelingPort::isManagementSecure() const
{
    return getPropertyOrDefault(keys::TUNNELING_SECURITY_IS_MANAGEMENT_SECURE, false).convert<bool>();
}

unsigned TunnelingPort::tunnelingVersion() const
{
    const Poco::Dynamic::Var version = getPropertyOrDefault(keys::TUNNELING_TUNNELING_VERSION, 0u);
    // Missing and empty both give 0, so a server that reported no version is treated like one
    // below version 2.
    return version.isEmpty() ? 0 : version.convert<unsigned>();
}

void TunnelingPort::writeIndividualAddress(unsigned address)
{
    // Rejected before any telegram is sent; setPropertyChecked and writeProgrammingMode apply the
    // same rule to device name and programming mode.
    if (isManagementSecure())
        throw WriteLocalDeviceMgmtException("IndividualAddress is read only when security is enabled", 0x1008);
    getLocalDeviceManager().writeIndividualAddressKnxNetIp(static_cast<uint16_t>(address));
}

unsigned TunnelingPort::readIndividualAddress()
{
    // An open management connection is used directly. Otherwise the description is preferred,
    // since reading it does not need that connection to be opened.
    if (_management.getState() == connector::Connector::STATE_OPEN)
        return getLocalDeviceManager().readIndividualAddressKnxNetIp();
    try
    {
        readDescription();
        return getAs<uint16_t>(keys::KNX_INDIVIDUAL_ADDRESS);
    }
    catch (const Poco::Exception& exception)
    {
        logger().warning("Warning! Ignore error in readIndividualAddress " + exception.displayText());
        // Last resort when the description fails; an exception from this read does reach the
        // caller.
        return getLocalDeviceManager().readIndividualAddressKnxNetIp();
    }
}

void TunnelingPort::writeManufacturerId(unsigned id)
{
    // The feature needs tunnelling version 2; below that the base class does the work.
    if (tunnelingVersion() < 2)
    {
        KnxPort::writeManufacturerId(id);
        return;
    }
    _tunnel.writeFeature(FEATURE_MANUFACTURER_CODE, twoBytes(id));
    setProperty(keys::KNX_MANUFACTURER_ID, id);
}

uint16_t TunnelingPort::readManufacturerId()
{
    if (tunnelingVersion() < 2)
        return KnxPort::readManufacturerId();
    // The value comes high byte first, the reverse of twoBytes: 0x00, 0xC5 gives 0x00C5.
    return getWordAt(_tunnel.readFeature(FEATURE_MANUFACTURER_CODE), 0);
}

void TunnelingPort::writeProgrammingMode(bool on)
{
    if (isManagementSecure())
        throw WriteLocalDeviceMgmtException("ProgrammingMode is read only when security is enabled", 0x1008);
    KnxPort::writeProgrammingMode(on);
}

bool TunnelingPort::readProgrammingMode()
{
    // With secure management or without a live tunnel the device is not asked, and the last stored
    // mode is returned instead.
    if (!isManagementSecure() && isOpenImpl())
        return KnxPort::readProgrammingMode();
    return getAs<bool>(keys::KNX_PROGRAMMING_MODE);
}

void TunnelingPort::setTllEnabled(bool on)
{
    // The management connection opens with the first local transport telegram.
    if (!on)
        utility::dropExceptions(
            logger(), "Closing the management connection for local transport off", [this] { _management.close(); });
}

// Keyring.

void TunnelingPort::applyKeyring(const std::string& keyringId)
{
    // Keyring entries are found by individual address, so while that is unknown the credentials
    // stay unchanged; openImpl applies the keyring again once the description has been read.
    if (!keyringId.empty() && hasProperty(keys::KNX_INDIVIDUAL_ADDRESS) && !isPropertyEmpty(keys::KNX_INDIVIDUAL_ADDRESS))
    {
        const auto keyring = knxsecurity::KeyringManager::instance().getKeyring(keyringId);
        if (keyring)
        {
            const uint16_t address = static_cast<uint16_t>(getIndividualAddress());
            const uint8_t userId = getUserId();
            // When the keyring has no entry for this address, an existing code is removed, so that
            // one from another device is not used with this server. The password below is treated
            // likewise.
            if (keyring->hasAuthenticationCode(address))
                setProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, keyring->getAuthenticationCode(address));
            else if (hasProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE))
                removeProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE);
            if (keyring->hasPassword(address, userId))
                setProperty(keys::TUNNELING_SECURITY_PASSWORD, keyring->getPassword(address, userId));
            else if (hasProperty(keys::TUNNELING_SECURITY_PASSWORD))
                removeProperty(keys::TUNNELING_SECURITY_PASSWORD);
        }
    }
    // Runs even when no keyring or address was found: as long as a keyring id is set, code and
    // password belong to the keyring and are not edited by hand.
    utility::setPropertyReadOnly(*this, keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, !keyringId.empty());
    utility::setPropertyReadOnly(*this, keys::TUNNELING_SECURITY_PASSWORD, !keyringId.empty());
}

void TunnelingPort::clearKeyringId()
{
    KnxPort::clearKeyringId();
    // Code and password may have come from the keyring, so they are emptied together with its id.
    setProperty(keys::TUNNELING_SECURITY_AUTHENTICATION_CODE, std::string());
    setProperty(keys::TUNNELING_SECURITY_PASSWORD, std::string());
}

// Protocol and layer.

uint32_t TunnelingPort::readSupportedProtocolsImpl()
{
    return PROTOCOL_CEMI;
}

// cEMI is the only protocol offered, so there is nothing to switch and the argument is ignored.
void TunnelingPort::writeProtocolImpl(uint32_t)
{
}

uint32_t TunnelingPort::readProtocolImpl()
{
    return PROTOCOL_CEMI;
}

uint32_t TunnelingPort::readSupportedLayersImpl()
{
    if (!isManagementSecure())
    {
        try
        {
            // The device's own answer is preferred. If it cannot be read, the error is swallowed
            // and the estimate below is used.
            return getLocalDeviceManager().readSupportedLayers();
        }
        catch (const Poco::Exception&)
        {
        }
    }
    const bool routing = getPropertyOrDefault(keys::TUNNELING_IS_ROUTING_SERVICE_SUPPORTED, false).convert<bool>();
    // The estimate: a server that also routes is taken to offer the link layer only, others the
    // bus monitor as well.
    return routing ? LAYER_LINK : (LAYER_LINK | LAYER_BUSMONITOR);
}

uint32_t TunnelingPort::writeLayerImpl(uint32_t layer)
{
    // Reconnects when the tunnel is connected. If that throws, the connector has its previous
    // layer back and the new one is not returned.
    _tunnel.setLayer(layer);
    return layer;
}

uint32_t TunnelingPort::readLayerImpl()
{
    return _tunnel.getLayer();
}

} // namespace access
} // namespace lumora
