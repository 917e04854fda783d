#ifndef Lumora_Utility_ExceptionText_INCLUDED
#define Lumora_Utility_ExceptionText_INCLUDED

#include <string>

namespace lumora {
namespace utility {

/// The text of the exception being handled, for the log line of a catch-all:
/// displayText of a Poco::Exception, what() of a std::exception, "unknown
/// exception" otherwise. Call it only inside a catch block. Never throws.
std::string currentExceptionText();

} // namespace utility
} // namespace lumora

#endif
