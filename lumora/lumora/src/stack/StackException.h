#ifndef Lumora_Stack_StackException_INCLUDED
#define Lumora_Stack_StackException_INCLUDED

#include <Poco/Exception.h>

namespace lumora {
namespace stack {

/// Exception family of the layered stack: "lumoraStack exception", thrown
/// with code 0x102000 (duplicate or unknown layer id).
POCO_DECLARE_EXCEPTION_CODE(, StackException, Poco::Exception, 0x102000)

/// "lumoraStack key not found", code 0x102001: the security layer has no key
/// for a telegram that must be secured.
POCO_DECLARE_EXCEPTION_CODE(, KeyNotFoundException, StackException, 0x102001)

} // namespace stack
} // namespace lumora

#endif
