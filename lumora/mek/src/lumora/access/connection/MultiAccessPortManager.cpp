/*
 * Keeps the scanned and the user-added ports under numeric ids and turns their packet and event
 * signals into Qt signals that carry the id. A user port is put into its map, subscribed to,
 * marked with its id and only then announced; on removal the subscriptions go first. One mutex
 * protects the port maps, another serializes packets and events, and neither is recursive.
 * Blacklist and user ports are read from QSettings at construction and written back at shutdown,
 * which then closes and releases the ports.
 */
#include "lumora/access/connection/MultiAccessPortManager.h"

#include "core/ExceptionMessage.h"
#include "core/MekConstants.h"
#include "core/ThreadHandOver.h"
#include "lumora/access/connection/AccessPortTypes.h"
#include "lumora/access/connection/UserPortSettings.h"

#include "access/core/PortKeys.h"
#include "connector/SdkKeys.h"
#include "connector/ScopedEventBlocker.h"
#include "connector/TagPacket.h"
#include "knxsecurity/KeyringManager.h"
#include "utility/PropertyAttributes.h"

#include <Poco/Logger.h>

#include <QSettings>

namespace mek {

namespace {

const char* const SETTINGS_GROUP = "AccessPortManager";
const char* const BLACKLIST_KEY = "blacklist";
const int BUS_STATE_LEVEL = 2;

Poco::Logger& logger()
{
    return Poco::Logger::get("mek.lumora.access.AccessPortManager");
}

std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

MultiAccessPortManager* MultiAccessPortManager::instance()
{
    // Deleted at exit; its destructor stores the settings if nobody shut it down.
    static std::unique_ptr<MultiAccessPortManager> manager;
    // The constructor runs under this lock, so nothing it calls may call instance() again: that
    // would block forever.
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!manager)
        manager.reset(new MultiAccessPortManager());
    return manager.get();
}

MultiAccessPortManager::MultiAccessPortManager() : QObject(nullptr)
{
    registerMetaTypes();
    lumora::connector::Packet::setPropertiesEnabled(true);
    connect(&_scanWatcher, &QFutureWatcher<void>::finished, this, &MultiAccessPortManager::onScanFinished);
    // Through the event loop: an exception must not leave the slot there.
    connect(this, &MultiAccessPortManager::terminated, this, [this](int portId) {
        try
        {
            close(portId);
        }
        catch (const Poco::Exception& e)
        {
            logger().warning("Error in close of terminated port " + e.displayText());
        }
        catch (...)
        {
            logger().warning("Error in close of terminated port (Unknown Exception)");
        }
    });
    // Nobody outside holds the manager yet, so the signals that addUserPort emits here reach no
    // outside listener. Restored ports have to be fetched with getAccessPorts.
    loadSettings();
    _keyringConnection = lumora::knxsecurity::KeyringManager::instance().getEventSignal().connect(
        [this](int event, std::string keyringId) { onKeyingEvent(event, keyringId); });
}

MultiAccessPortManager::~MultiAccessPortManager()
{
    try
    {
        // After an earlier shutdown all three are empty, so the message appears only if ports or
        // scan results are still held.
        if (!_scannedPorts.empty() || !_userPorts.empty() || !_scanResult.empty())
            poco_error(logger(), "MultiAccessPortManager::shutdown not called");
        shutdown();
    }
    catch (...)
    {
        // A destructor must not throw, and at program exit the loggers may be
        // gone already: what shutdown could not do cannot be told here.
    }
}

const MultiAccessPortManager::PortMap& MultiAccessPortManager::scannedPorts() const
{
    // Hands out the live map without locking. A caller on another thread than the one changing it
    // needs the copy from getAccessPorts.
    return _scannedPorts;
}

ConnectorPtr MultiAccessPortManager::getAccessPort(int portId, bool throwIfMissing) const
{
    {
        // The lock covers the search only. The returned shared pointer keeps the port alive even
        // if it is removed from the maps right afterwards.
        std::lock_guard<std::mutex> lock(_portsMutex);
        auto scanned = _scannedPorts.find(portId);
        if (scanned != _scannedPorts.end())
            return scanned->second;
        auto user = _userPorts.find(portId);
        if (user != _userPorts.end())
            return user->second;
    }
    if (throwIfMissing)
        throw Poco::Exception("Unable to get access port");
    return ConnectorPtr();
}

MultiAccessPortManager::PortMap MultiAccessPortManager::getAccessPorts() const
{
    std::lock_guard<std::mutex> lock(_portsMutex);
    PortMap ports = _scannedPorts;
    // insert leaves existing ids alone, so a scanned port wins over a user port of the same id, as
    // in getAccessPort. Working on a copy lets callers add or remove ports while they iterate.
    ports.insert(_userPorts.begin(), _userPorts.end());
    return ports;
}

void MultiAccessPortManager::writePortProperties(lumora::connector::Connector& port, int portId)
{
    namespace lu = lumora::utility;
    // Puts the id and the readable type on the port itself, both marked read-only;
    // "knx.ip.tunneling", for example, is described as "KNXnet/IP Tunneling".
    port.setProperty(PORT_ID_KEY, portId);
    lu::setPropertyDescription(port, PORT_ID_KEY, "Port Id");
    lu::setPropertyReadOnly(port, PORT_ID_KEY, true);
    port.setProperty(PORT_TYPE_DESCRIPTION_KEY, accessPortTypeDisplayName(port.getPortType()).toStdString());
    lu::setPropertyDescription(port, PORT_TYPE_DESCRIPTION_KEY, "Port Type");
    lu::setPropertyReadOnly(port, PORT_TYPE_DESCRIPTION_KEY, true);
}

void MultiAccessPortManager::connectPacket(int portId, const ConnectorPtr& port)
{
    // The lambda carries the id, since the signal itself does not tell which port sent the packet.
    // Assigning over an existing entry destroys, and so disconnects, the older connection.
    _packetConnections[portId] = std::make_unique<boost::signals2::scoped_connection>(
        port->getPacketSignal().connect([this, portId](PacketPtr packet, int direction) {
            onPortPacket(portId, packet, direction);
        }));
}

void MultiAccessPortManager::connectEvents(int portId, const ConnectorPtr& port)
{
    _eventConnections[portId] = std::make_unique<boost::signals2::scoped_connection>(
        port->getEventSignal().connect([this, portId](unsigned long event) { onPortEvent(portId, event); }));
    // Switched on after the slot is connected, so that events raised from here on find their
    // receiver.
    port->enableNotification(true);
    port->setKeepNotificationAfterClose(true);
}

void MultiAccessPortManager::disconnectPort(int portId)
{
    _packetConnections.erase(portId);
    _eventConnections.erase(portId);
}

void MultiAccessPortManager::disconnectAll()
{
    _packetConnections.clear();
    _eventConnections.clear();
}

int MultiAccessPortManager::addUserPort(ConnectorPtr port)
{
    const int portId = _nextPortId++;
    {
        // The port must be in the map before its events are connected, because raiseBusState looks
        // it up by id. The lock ends before the signals below go out: a directly connected slot
        // may call getAccessPort, which takes the same mutex.
        std::lock_guard<std::mutex> lock(_portsMutex);
        _userPorts[portId] = port;
    }
    connectPacket(portId, port);
    connectEvents(portId, port);
    writePortProperties(*port, portId);
    emit updated();
    emit userPortAdded(portId);
    return portId;
}

int MultiAccessPortManager::addUserPort(const QString& portType)
{
    return addUserPort(createAccessPort(portType.toStdString()));
}

int MultiAccessPortManager::addUserPort(const lumora::utility::PropertyCollection& description)
{
    const std::string type = description.getAs<std::string>(lumora::keys::PORT_TYPE);
    ConnectorPtr port = createAccessPort(type);
    // Merged before addUserPort, whose writePortProperties then sets the newly assigned id over
    // one that the description may bring along.
    port->mergeOverwrite(description);
    return addUserPort(port);
}

bool MultiAccessPortManager::removeUserPort(int portId)
{
    // Only user ports can be removed here; the id of a scanned port gives false, and no signal is
    // sent.
    if (_userPorts.count(portId) == 0)
        return false;
    // Disconnected first, so that no new packet or event is reported under an id that is no longer
    // listed.
    disconnectPort(portId);
    {
        std::lock_guard<std::mutex> lock(_portsMutex);
        _userPorts.erase(portId);
    }
    emit updated();
    emit userPortRemoved();
    return true;
}

void MultiAccessPortManager::removeUserPorts()
{
    if (_userPorts.empty())
        return;
    for (const auto& entry : _userPorts)
        disconnectPort(entry.first);
    {
        std::lock_guard<std::mutex> lock(_portsMutex);
        _userPorts.clear();
    }
    emit updated();
    // Sent once, however many ports were removed, and not at all when there were none.
    emit userPortRemoved();
}

void MultiAccessPortManager::setCloseHandler(int portId, const CloseHandler& handler)
{
    // The handler is asked by close(portId) before an open port is closed; returning false keeps
    // the port open. A second handler for the same id replaces the first.
    _closeHandlers[portId] = handler;
}

void MultiAccessPortManager::removeCloseHandler(int portId)
{
    _closeHandlers.erase(portId);
}

void MultiAccessPortManager::setExcludedPortTypes(const std::vector<std::string>& types)
{
    _excludedPortTypes = std::set<std::string>(types.begin(), types.end());
}

bool MultiAccessPortManager::isPortTypeEnabled(const std::string& type) const
{
    // Whatever is not excluded counts as enabled, including keys that nobody knows.
    return _excludedPortTypes.count(type) == 0;
}

void MultiAccessPortManager::onScan()
{
    startScan();
}

void MultiAccessPortManager::open(int portId)
{
    // The ports of the last scan stay listed until a running scan is taken
    // over, but without their notifications: none of them opens meanwhile.
    if (_scanPending && _scannedPorts.count(portId) != 0)
        throw Poco::Exception("Unable to get access port");
    ConnectorPtr port = getAccessPort(portId, true);
    // Stays in force until open has returned or thrown.
    lumora::connector::ScopedEventBlocker blocker(*port);
    port->open();
}

bool MultiAccessPortManager::isOpen(int portId)
{
    return getAccessPort(portId, true)->isOpen();
}

void MultiAccessPortManager::close(int portId)
{
    // An unknown id throws, while a port that is already closed returns before its handler is
    // asked. A missing or empty handler counts as consent.
    ConnectorPtr port = getAccessPort(portId, true);
    if (!port->isOpen())
        return;
    auto handler = _closeHandlers.find(portId);
    if (handler != _closeHandlers.end() && handler->second && !handler->second())
        return;
    port->close();
}

void MultiAccessPortManager::close()
{
    // Runs over a copy, so close handlers may change the port maps. A port removed in the meantime
    // makes close(portId) throw, which is logged, and the remaining ports still get their turn.
    for (const auto& entry : getAccessPorts())
    {
        try
        {
            close(entry.first);
        }
        catch (const Poco::Exception& e)
        {
            logger().warning("Error in close ports " + e.displayText());
        }
        catch (...)
        {
            logger().warning("Error in close ports (Unknown Exception)");
        }
    }
}

void MultiAccessPortManager::onPortEvent(int portId, unsigned long event)
{
    const char* busState = nullptr;
    {
        // Directly connected slots run under this lock, so they must not cause another packet or
        // event on the same thread. Codes 2 and 4 are reported twice, by a signal of their own and
        // by the two-argument opened with true or false. Codes 6 and 7 only choose a text here,
        // and codes without a case are ignored.
        std::lock_guard<std::mutex> lock(_callbackMutex);
        switch (event)
        {
        case 1:
            emit opening(portId);
            break;
        case 2:
            emit opened(portId);
            emit opened(portId, true);
            break;
        case 3:
            emit closing(portId);
            break;
        case 4:
            emit closed(portId);
            emit opened(portId, false);
            break;
        case 5:
            emit terminated(portId);
            break;
        case 6:
            busState = "KNX bus connected";
            break;
        case 7:
            busState = "KNX bus disconnected";
            break;
        case 12:
            emit propertyModified(portId);
            break;
        default:
            break;
        }
    }
    // After unlocking: with a synchronous notification handler the comment
    // packet comes straight back through onPortPacket, which takes the lock.
    if (busState)
        raiseBusState(portId, busState);
}

void MultiAccessPortManager::raiseBusState(int portId, const char* text)
{
    try
    {
        auto packet = std::make_shared<lumora::connector::TagPacket>(text, BUS_STATE_LEVEL);
        // Goes through the port's own notification, so the text appears among its packets. The
        // lookup throws if the port was removed after the event was raised.
        getAccessPort(portId, true)->notifyTx(packet);
    }
    catch (...)
    {
        // The comment row is lost, the port's state is not: the event itself went out.
        mek::logCaught("mek.lumora.access.AccessPortManager", std::string("Reporting \"") + text + "\" of port "
            + std::to_string(portId));
    }
}

void MultiAccessPortManager::onPortPacket(int portId, PacketPtr packet, int direction)
{
    std::lock_guard<std::mutex> lock(_callbackMutex);
    // Stamped before the signal, so that a receiver who keeps only the packet can still tell its
    // port.
    packet->getProperties().setProperty(PORT_ID_KEY, portId);
    emit packetIndication(portId, packet, direction);
}

void MultiAccessPortManager::onKeyingEvent(int event, std::string keyringId)
{
    // Event 0 clears the keyring id of every port that has the property, event 2 only where it
    // equals keyringId: with event 2 and "A", a port set to "A" is cleared and one set to "B"
    // keeps its value.
    if (event != 0 && event != 2)
        return;
    for (const auto& entry : getAccessPorts())
    {
        const ConnectorPtr& port = entry.second;
        // Skips ports without the property, so that clearing does not create it on them.
        if (!port->hasProperty(lumora::keys::KNX_KEYRING_ID))
            continue;
        if (event == 0 || port->getPropertyOrDefault(lumora::keys::KNX_KEYRING_ID, std::string()).toString() == keyringId)
            port->setPropertyChecked(lumora::keys::KNX_KEYRING_ID, std::string());
    }
}

void MultiAccessPortManager::loadSettings()
{
    QSettings settings;
    settings.beginGroup(SETTINGS_GROUP);
    try
    {
        // Read ahead of the ports, so an error in a port description does not cost the blacklist.
        // Such an error ends the loop; ports added before it stay.
        _blacklist = settings.value(BLACKLIST_KEY).toStringList();
        std::vector<lumora::utility::PropertyCollection> ports;
        UserPortSettings::loadUserPorts(settings, ports);
        for (const auto& description : ports)
            addUserPort(description);
    }
    catch (const Poco::Exception& e)
    {
        logger().warning("Error in init user ports " + e.displayText());
    }
    catch (...)
    {
        logger().warning("Error in init user ports (Unknown Exception)");
    }
    settings.endGroup();
}

void MultiAccessPortManager::storeSettings()
{
    QSettings settings;
    // Clears the whole group first, otherwise entries of ports removed since the last run would
    // survive.
    settings.remove(SETTINGS_GROUP);
    settings.beginGroup(SETTINGS_GROUP);
    settings.setValue(BLACKLIST_KEY, _blacklist);
    UserPortSettings::storeUserPorts(settings, _userPorts);
    settings.endGroup();
    // Set last: if storing throws, the flag stays false and the next shutdown tries again.
    _settingsStored = true;
}

void MultiAccessPortManager::shutdown()
{
    // Must come before the maps are emptied. The flag makes a second call harmless to the
    // settings: when the destructor runs shutdown again, _userPorts is empty and storing it would
    // wipe the saved ports.
    if (!_settingsStored)
        storeSettings();
    // Waiting does not deliver the watcher's finished signal, which comes through the event loop,
    // so takeOver is called directly. It has to follow the wait, as the scan may still be working
    // on its result before.
    _scanWatcher.waitForFinished();
    takeOver(this);
    // Closed while the subscriptions still exist, so that listeners hear of the closing. The close
    // handlers are consulted here too, which is why they are cleared only at the end.
    close();
    for (const auto& entry : getAccessPorts())
        entry.second->disableNotification();
    disconnectAll();
    {
        std::lock_guard<std::mutex> lock(_portsMutex);
        _scannedPorts.clear();
        _userPorts.clear();
    }
    _scanResult.clear();
    _closeHandlers.clear();
    _scanPending = false;
}

} // namespace mek
