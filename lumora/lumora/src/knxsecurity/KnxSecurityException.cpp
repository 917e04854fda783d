/*
 * Defines the exception classes through POCO's macro, whose last argument is the name that
 * displayText() puts before the message; className() needs typeinfo.
 */
#include "knxsecurity/KnxSecurityException.h"

#include <typeinfo>

namespace lumora {
namespace knxsecurity {

POCO_IMPLEMENT_EXCEPTION(KnxSecurityException, Poco::Exception, "lumoraKnxSecurity exception")
POCO_IMPLEMENT_EXCEPTION(SecurityArgumentException, KnxSecurityException, "Invalid security argument")
POCO_IMPLEMENT_EXCEPTION(SecurityCheckException, KnxSecurityException, "Security check failed")

} // namespace knxsecurity
} // namespace lumora
