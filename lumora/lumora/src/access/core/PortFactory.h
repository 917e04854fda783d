#ifndef Lumora_Access_PortFactory_INCLUDED
#define Lumora_Access_PortFactory_INCLUDED

#include "connector/Connector.h"

#include <functional>
#include <string>
#include <vector>

namespace lumora {
namespace access {

/// The process-wide registry that turns a port type key into a new,
/// unopened port and lists the keys it knows. Its creators and listers are
/// fixed at construction (createKnxPort, listKnxPortTypes).
///
/// Thread-safe: instance takes a mutex; create and getPortTypes only read
/// the fixed lists, and every creator builds a new object.
class PortFactory
{
public:
    using Creator = std::function<connector::Connector::Ptr(const std::string&)>;
    using Lister = std::function<void(std::vector<std::string>&)>;

    /// The factory, created on the first call, deleted at exit.
    static PortFactory* instance();

    /// A new port of that type from the first creator that accepts the key.
    /// UnsupportedPortTypeException (the key as message) when none does.
    connector::Connector::Ptr create(const std::string& type) const;
    /// Every key of every lister, in lister order.
    std::vector<std::string> getPortTypes() const;

private:
    PortFactory();

    std::vector<Creator> _creators;
    std::vector<Lister> _listers;
};

/// The creator of the KNX ports: compares type exactly with
/// "knx.ip.routing", "knx.ip.tunneling" and "knx.usb"; a port class that is
/// not built yet, or any other key, gives an empty pointer.
connector::Connector::Ptr createKnxPort(const std::string& type);
/// Appends "knx.ip.routing", "knx.ip.tunneling", "knx.usb".
void listKnxPortTypes(std::vector<std::string>& types);

} // namespace access
} // namespace lumora

#endif
