#include "connector/ScopedEventBlocker.h"

#include "connector/Connector.h"

#include <Poco/Logger.h>

namespace lumora {
namespace connector {

ScopedEventBlocker::ScopedEventBlocker(Connector& connector) :
    _connector(connector),
    _wasOff(!connector._propertyEvents.exchange(false))
{
}

ScopedEventBlocker::~ScopedEventBlocker()
{
    if (_wasOff)
        return;
    _connector._propertyEvents.exchange(true);
    try
    {
        _connector.notifyEvent(Connector::EVENT_PROPERTIES_CHANGED);
    }
    catch (...)
    {
        // A synchronous handler's slot threw; a destructor must not pass it on.
        Poco::Logger::get("lumora.connector.Connector").error("ScopedEventBlocker: properties changed event failed");
    }
}

} // namespace connector
} // namespace lumora
