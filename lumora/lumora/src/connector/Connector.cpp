#include "connector/Connector.h"

#include "connector/AsyncConnectorNotificationHandler.h"
#include "connector/ConnectorNotificationHandler.h"
#include "connector/SdkKeys.h"
#include "utility/ExceptionText.h"
#include "utility/OncePerKindLog.h"
#include "utility/PropertyAttributes.h"
#include "utility/ValueText.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>

namespace lumora {
namespace connector {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.connector.Connector");
    return instance;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// A close that fails in a way no connector reports is mostly repeated (each
// later close tries again): one line per kind is enough to find it.
utility::OncePerKindLog& unexpectedCloseFailures()
{
    static utility::OncePerKindLog instance("lumora.connector.Connector", Poco::Message::PRIO_ERROR);
    return instance;
}

} // namespace

Connector::Connector() :
    _packetFactory(std::make_shared<PacketFactory>())
{
    initProperties();
}

Connector::~Connector()
{
    // Deleting the handler waits for its worker; the signals it raises are
    // members of this object and still alive here.
    std::shared_ptr<ConnectorNotificationHandler> handler = std::atomic_exchange(&_handler, std::shared_ptr<ConnectorNotificationHandler>());
    handler.reset();
}

void Connector::initProperties()
{
    const struct
    {
        const std::string& key;
        Poco::Dynamic::Var value;
        const char* description;
        bool readOnly;
    } base[] = {
        {keys::PORT_TYPE, keys::CONNECTOR_TYPE_NAME, "Port Type", false},
        {keys::LAST_ERROR_CODE, 0u, "Last Error Code", true},
        {keys::LAST_ERROR_MESSAGE, std::string(), "Last Error Message", true},
    };
    for (const auto& entry : base)
    {
        setProperty(entry.key, entry.value);
        utility::setPropertyDescription(*this, entry.key, entry.description);
        utility::setPropertyReadOnly(*this, entry.key, entry.readOnly);
        utility::setPropertyVisible(*this, entry.key, false);
    }
}

void Connector::setPropertyImpl(const std::string& key, const Poco::Dynamic::Var& value)
{
    utility::PropertyCollection::setPropertyImpl(key, value);
    if (_propertyEvents)
        notifyEvent(EVENT_PROPERTIES_CHANGED);
}

void Connector::open()
{
    Lock lock(_connectorMutex);
    try
    {
        if (isOpenImpl())
            return;
        // Enabled first, so that the events below are delivered.
        notificationHandler()->setEnabled(true);
        _state = STATE_OPENING;
        notifyEvent(EVENT_OPENING);
        openImpl();
        _open = true;
        _state = STATE_OPEN;
        notifyEvent(EVENT_OPENED);
    }
    catch (Poco::Exception& e)
    {
        if (logger().error())
            logger().error(Poco::format("Open failed: %s", e.displayText()));
        setLastErrorAndRethrow(e);
    }
}

void Connector::close()
{
    Lock lock(_connectorMutex);
    try
    {
        if (!isOpenImpl())
            return;
        _state = STATE_CLOSING;
        notifyEvent(EVENT_CLOSING);
        closeImpl();
        _open = false;
        _state = STATE_CLOSED;
        notifyEvent(EVENT_CLOSED);
        // Only a close that got this far switches the notification off: one
        // that failed before leaves it on, so that a later close, which
        // tries again, still reports its events.
        std::shared_ptr<ConnectorNotificationHandler> handler = findNotificationHandler();
        if (!_keepNotificationAfterClose && handler)
            handler->setEnabled(false);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("error close %s", e.displayText()));
        setLastErrorAndRethrow(e);
    }
    catch (...)
    {
        // No failure of the link: it passes on as it came, the connector left
        // where the close had got to, like after a failure of the link. A
        // close that keeps failing so is repeated: one line per kind.
        if (unexpectedCloseFailures().isNewKind("close"))
            logger().error(Poco::format("error close %s", utility::currentExceptionText()));
        throw;
    }
}

bool Connector::isOpen()
{
    Lock lock(_connectorMutex);
    _open = isOpenImpl();
    return _open;
}

void Connector::send(Packet::Ptr)
{
}

Packet::Ptr Connector::receive()
{
    return Packet::Ptr();
}

Packet::Ptr Connector::receive(int)
{
    return Packet::Ptr();
}

void Connector::clearRxQueue()
{
}

void Connector::clearTxQueue()
{
}

std::string Connector::getDescription() const
{
    return keys::CONNECTOR_TYPE_NAME;
}

void Connector::setPropertyChecked(const std::string& key, const Poco::Dynamic::Var& value)
{
    if (utility::isPropertyReadOnly(*this, key))
        throw Poco::Exception(Poco::format("The property %s is read only", key));
    setProperty(key, value);
}

void Connector::getConfigurationKeys(std::set<std::string>& keys) const
{
    keys.insert(keys::PORT_TYPE);
}

void Connector::notifyRx(Packet::Ptr packet)
{
    stampPacket(packet);
    tracePacket(packet, "rx");
    notificationHandler()->notifyRx(packet);
}

void Connector::notifyTx(Packet::Ptr packet)
{
    stampPacket(packet);
    tracePacket(packet, "tx");
    notificationHandler()->notifyTx(packet);
}

void Connector::tracePacket(const Packet::Ptr& packet, const char* direction)
{
    // The boundary trace: one line per packet and connector, so that one log
    // shows a telegram's whole road. Costs one branch when trace is off.
    if (packet && logger().trace())
        logger().trace(Poco::format("%s [%s] %s", std::string(direction), getDescription(),
            utility::toHexString(packet->getBuffer())));
}

void Connector::notifyEvent(unsigned long event)
{
    notificationHandler()->notifyEvent(event);
}

Packet::Ptr Connector::createPacket(const unsigned char* data, std::size_t length)
{
    return _packetFactory->create(data, length);
}

void Connector::resetProperties()
{
    clear();
    initProperties();
}

void Connector::enumerate(std::vector<utility::PropertyCollection>&)
{
}

void Connector::openImpl()
{
}

void Connector::closeImpl()
{
}

bool Connector::isOpenImpl()
{
    return _open;
}

void Connector::reinitialize()
{
}

void Connector::negotiateProtocolAndLayer()
{
}

std::shared_ptr<ConnectorNotificationHandler> Connector::findNotificationHandler() const
{
    return std::atomic_load(&_handler);
}

std::shared_ptr<ConnectorNotificationHandler> Connector::notificationHandler()
{
    std::shared_ptr<ConnectorNotificationHandler> handler = std::atomic_load(&_handler);
    if (handler)
        return handler;
    std::lock_guard<std::mutex> lock(_handlerMutex);
    handler = std::atomic_load(&_handler);
    if (!handler)
    {
        handler = std::make_shared<AsyncConnectorNotificationHandler>(*this);
        std::atomic_store(&_handler, handler);
    }
    return handler;
}

ConnectorNotificationHandler& Connector::getNotificationHandler()
{
    return *notificationHandler();
}

void Connector::setNotificationHandler(std::unique_ptr<ConnectorNotificationHandler> handler)
{
    std::shared_ptr<ConnectorNotificationHandler> old;
    {
        std::lock_guard<std::mutex> lock(_handlerMutex);
        old = std::atomic_exchange(&_handler, std::shared_ptr<ConnectorNotificationHandler>(std::move(handler)));
    }
    // Released outside the lock: deleting an asynchronous handler waits for
    // its worker, whose slots may notify this connector.
    old.reset();
}

void Connector::enableNotification(bool on)
{
    if (on || findNotificationHandler())
        notificationHandler()->setEnabled(on);
}

void Connector::disableNotification()
{
    if (std::shared_ptr<ConnectorNotificationHandler> handler = findNotificationHandler())
        handler->setEnabled(false);
}

bool Connector::isNotificationEnabled()
{
    return notificationHandler()->isEnabled();
}

void Connector::setKeepNotificationAfterClose(bool keep)
{
    _keepNotificationAfterClose = keep;
}

std::string Connector::getPortType() const
{
    return getAs<std::string>(keys::PORT_TYPE);
}

int Connector::getState() const
{
    return _state;
}

void Connector::stampPacket(const Packet::Ptr& packet)
{
    if (!packet || !Packet::isPropertiesEnabled())
        return;
    packet->setTimestamp();
    // A packet made while packet properties were off has no description key;
    // it counts as empty rather than failing the receive path.
    const Poco::Dynamic::Var description =
        packet->getProperties().getPropertyOrDefault(keys::FRAME_CONNECTOR_DESCRIPTION, std::string());
    if (description.isEmpty() || description.toString().empty())
        packet->setConnectorDescription(getDescription());
}

void Connector::setLastErrorAndRethrow(Poco::Exception& exception)
{
    const int code = exception.code();
    setProperty(keys::LAST_ERROR_CODE, static_cast<unsigned int>(code == 0 ? 1 : code));
    setProperty(keys::LAST_ERROR_MESSAGE, exception.displayText());
    notifyEvent(EVENT_ERROR);
    exception.rethrow();
    throw exception; // rethrow never returns; keeps [[noreturn]] honest
}

void Connector::reinitializeAfterReset()
{
    const int state = _state;
    if (state != STATE_OPEN && state != STATE_OPENING)
        return;
    logger().information("reinitializeAfterReset (wait for mutex)");
    Lock lock(_connectorMutex);
    if (_state == STATE_OPEN)
    {
        logger().information("reinitializeAfterReset ...");
        reinitialize();
        logger().information("... reinitializeAfterReset done");
    }
}

} // namespace connector
} // namespace lumora
