/*
 * Turns a port type key into a new port by asking a list of creator functions in turn, and gathers
 * the known keys from a second list of lister functions. The constructor fills both lists once,
 * with the KNX pair defined at the end. That creator searches a static table which links each key
 * to a function building the matching port class.
 */
#include "access/core/PortFactory.h"

#include "access/core/AccessException.h"
#include "access/core/PortKeys.h"
#include "access/ip/routing/RoutingPort.h"
#include "access/ip/tunneling/TunnelingPort.h"
#include "access/usb/UsbPort.h"

#include <memory>
#include <mutex>

namespace lumora {
namespace access {

PortFactory* PortFactory::instance()
{
    static std::mutex mutex;
    static std::unique_ptr<PortFactory> factory;
    // Held over both the check and the construction, so two first callers cannot each build a
    // factory.
    std::lock_guard<std::mutex> lock(mutex);
    if (!factory)
        factory.reset(new PortFactory());
    return factory.get();
}

PortFactory::PortFactory()
{
    _creators.push_back(createKnxPort);
    _listers.push_back(listKnxPortTypes);
}

connector::Connector::Ptr PortFactory::create(const std::string& type) const
{
    for (Creator creator : _creators)
    {
        connector::Connector::Ptr port = creator(type);
        if (port)
            return port;
    }
    throw UnsupportedPortTypeException(type);
}

std::vector<std::string> PortFactory::getPortTypes() const
{
    std::vector<std::string> types;
    for (const Lister& lister : _listers)
        lister(types);
    return types;
}

namespace {

template <typename P>
connector::Connector::Ptr makePort()
{
    return std::make_shared<P>();
}

// The KNX port classes by type key.
const struct
{
    // A pointer, because the key strings are constructed at start-up in another translation unit;
    // their addresses are valid before that, their contents are not.
    const std::string* type;
    connector::Connector::Ptr (*make)();
} KNX_PORT_CLASSES[] = {
    {&keys::ROUTING_PORT_TYPE, &makePort<RoutingPort>},
    {&keys::TUNNELING_PORT_TYPE, &makePort<TunnelingPort>},
    {&keys::USB_PORT_TYPE, &makePort<UsbPort>},
};

} // namespace

connector::Connector::Ptr createKnxPort(const std::string& type)
{
    for (const auto& row : KNX_PORT_CLASSES)
    {
        if (type == *row.type)
            return row.make();
    }
    return connector::Connector::Ptr();
}

void listKnxPortTypes(std::vector<std::string>& types)
{
    // Kept by hand in step with KNX_PORT_CLASSES: a row added there can be created but is not
    // listed until its key is added here.
    types.push_back(keys::ROUTING_PORT_TYPE);
    types.push_back(keys::TUNNELING_PORT_TYPE);
    types.push_back(keys::USB_PORT_TYPE);
}

} // namespace access
} // namespace lumora
