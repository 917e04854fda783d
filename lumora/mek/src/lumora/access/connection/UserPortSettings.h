#ifndef Mek_Access_UserPortSettings_INCLUDED
#define Mek_Access_UserPortSettings_INCLUDED

#include "core/MetaTypes.h"

#include <QSettings>

#include <map>
#include <vector>

namespace mek {

/// The user-defined ports in the settings group "AccessPortManager": array
/// "userports", one entry per port, each configuration property under
/// "value/<key>" with its variant type name under "type_name/<key>". Values
/// go through the dynamic value bridge both ways.
///
/// Secrets are never written: the tunnelling password and authentication
/// code of a secure tunnelling port stay in memory only and are entered
/// again (port settings) after a restart. Log lines go to
/// "mek.lumora.access.UserPortSettings" at warning level.
class UserPortSettings
{
public:
    /// The configuration keys that are not stored (secrets).
    static bool isSecretKey(const std::string& key);

    /// Appends one collection per stored entry, in entry order. settings
    /// must be inside the group "AccessPortManager".
    static void loadUserPorts(QSettings& settings, std::vector<lumora::utility::PropertyCollection>& ports);
    /// Writes the array "userports" (ports in ascending id). settings must be
    /// inside the freshly emptied group "AccessPortManager".
    static void storeUserPorts(QSettings& settings, const std::map<int, ConnectorPtr>& ports);

    /// One entry (at the current array index) into collection; keys whose type
    /// name is unknown or whose value does not convert are skipped silently. A
    /// number whose text is not digits only, or beyond its type, is skipped
    /// with a warning that names the key and the reason; a number the file
    /// keeps typed with another type is judged by its text the same way.
    static void loadUserPort(QSettings& settings, lumora::utility::PropertyCollection& collection);
    /// One port's configuration keys (those with a value) at the current array index.
    static void storeUserPort(QSettings& settings, lumora::connector::Connector& port);
};

} // namespace mek

#endif
