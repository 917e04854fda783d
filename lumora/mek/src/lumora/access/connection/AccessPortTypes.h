#ifndef Mek_Access_AccessPortTypes_INCLUDED
#define Mek_Access_AccessPortTypes_INCLUDED

// The port-type tables of the component library and the small functions
// with which the tool bars and selectors list, split, sort and mark ports.
// GUI thread, except lessAccessPort and isBlacklisted, which the scan task
// also calls on its pool thread (they only read the ports).

#include "core/MetaTypes.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace mek {

/// The display name of a port type key; the key itself for unknown keys.
QString accessPortTypeDisplayName(const std::string& type);
/// The icon resource of a port type; USB types by medium (TP, then RF,
/// then PL bit), ":images/user.png" for unknown keys.
QString accessPortIconName(const std::string& type, unsigned int mediaTypes);
/// The icon resource of a port from its "port.type" and "knx.media_types";
/// empty (and a warning logged) when the port cannot be read.
QString getAccessPortIconImage(const ConnectorPtr& port);
/// The text under which bars and selectors show a port: its description,
/// with " (P)" while "knx.programming_mode" is true.
QString getAccessPortDisplayText(const ConnectorPtr& port);

/// Removes from types every key of remove, keeping the order of the rest.
void removePortTypes(std::vector<std::string>& types, const std::vector<std::string>& remove);
/// True when the port's description equals an entry of blacklist exactly.
bool isBlacklisted(const QStringList& blacklist, const ConnectorPtr& port);
/// The port's "mek.blacklist" (false when absent).
bool isAccessPortBlacklisted(const ConnectorPtr& port);
/// KNX ports (lumora::access::KnxPort) into knxPorts, the rest into otherPorts, same ids.
void splitAccessPorts(const std::map<int, ConnectorPtr>& ports, std::map<int, ConnectorPtr>& knxPorts,
    std::map<int, ConnectorPtr>& otherPorts);
/// Scan order: by type key, then by description, both byte-wise.
bool lessAccessPort(const ConnectorPtr& left, const ConnectorPtr& right);

} // namespace mek

#endif
