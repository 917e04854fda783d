#include "utility/ExceptionText.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>

#include <exception>

namespace lumora {
namespace utility {

std::string currentExceptionText()
{
    try
    {
        throw;
    }
    catch (const Poco::Exception& exception)
    {
        return exception.displayText();
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    catch (...)
    {
        return "unknown exception";
    }
}

void logCaught(Poco::Logger& logger, const std::string& operation, Poco::Message::Priority priority) noexcept
{
    try
    {
        if (logger.is(priority))
            logger.log(Poco::Message(logger.name(), operation + " failed: " + currentExceptionText(), priority));
    }
    catch (...)
    {
        // Logging is the last resort here: nothing is left to tell.
    }
}

void dropExceptions(Poco::Logger& logger, const std::string& operation, const std::function<void()>& action) noexcept
{
    try
    {
        action();
    }
    catch (...)
    {
        try
        {
            logger.warning(operation + " failed, dropped: " + currentExceptionText());
        }
        catch (...)
        {
            // The log line itself failed (no memory, a broken channel):
            // nothing is left that could still tell anyone.
        }
    }
}

} // namespace utility
} // namespace lumora
