/*
 * Defines the stack's exception classes; the displayText() of each begins with the text given
 * here.
 */
#include "stack/StackException.h"

#include <typeinfo>

namespace lumora {
namespace stack {

POCO_IMPLEMENT_EXCEPTION(StackException, Poco::Exception, "lumoraStack exception")
POCO_IMPLEMENT_EXCEPTION(KeyNotFoundException, StackException, "lumoraStack key not found")

} // namespace stack
} // namespace lumora
