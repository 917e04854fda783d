#ifndef Lumora_Utility_ExceptionText_INCLUDED
#define Lumora_Utility_ExceptionText_INCLUDED

#include <Poco/Message.h>

#include <functional>
#include <string>

namespace Poco {
class Logger;
}

namespace lumora {
namespace utility {

/// The text of the exception being handled, for the log line of a catch-all:
/// displayText of a Poco::Exception, what() of a std::exception, "unknown
/// exception" otherwise. Call it only inside a catch block. Never throws.
std::string currentExceptionText();

/// For a catch block that goes on without the exception being handled:
/// logs "<operation> failed: <text>" (currentExceptionText) to logger at
/// priority. Only inside a catch block; never throws.
void logCaught(Poco::Logger& logger, const std::string& operation,
    Poco::Message::Priority priority = Poco::Message::PRIO_WARNING) noexcept;

/// Runs action; an exception it throws, of any kind, goes no further and is
/// logged to logger as the warning "<operation> failed, dropped: <text>".
/// For steps whose failure must not stop what follows them (closing the
/// parts of a port, in its close and in its destructor). Never throws.
void dropExceptions(Poco::Logger& logger, const std::string& operation, const std::function<void()>& action) noexcept;

} // namespace utility
} // namespace lumora

#endif
