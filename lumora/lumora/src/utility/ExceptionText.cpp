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
