#ifndef Lumora_KnxSecurity_KnxSecurityException_INCLUDED
#define Lumora_KnxSecurity_KnxSecurityException_INCLUDED

#include <Poco/Exception.h>

namespace lumora {
namespace knxsecurity {

/// Exception family of KNX security: "lumoraKnxSecurity exception". Every
/// error of this module is one of these, so a caller that catches the family
/// (or Poco::Exception) sees all of them. The message texts are those the
/// operations document; the code is 0 as before the family existed.
POCO_DECLARE_EXCEPTION(, KnxSecurityException, Poco::Exception)
/// "Invalid security argument": a key, salt, frame or prefix of the wrong
/// length or empty where the operation needs one (a caller's error).
POCO_DECLARE_EXCEPTION(, SecurityArgumentException, KnxSecurityException)
/// "Security check failed": a message authentication code did not match.
POCO_DECLARE_EXCEPTION(, SecurityCheckException, KnxSecurityException)

} // namespace knxsecurity
} // namespace lumora

#endif
