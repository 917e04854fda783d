#include "utility/OncePerKindLog.h"

#include "utility/ExceptionText.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>

#include <exception>
#include <typeinfo>

namespace lumora {
namespace utility {

namespace {

// The dynamic type of the exception being handled; only inside a catch block.
std::string currentExceptionType()
{
    try
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        return typeid(exception).name();
    }
    catch (...)
    {
        return "unknown";
    }
}

} // namespace

OncePerKindLog::OncePerKindLog(const std::string& loggerName, Poco::Message::Priority priority):
    _loggerName(loggerName), _priority(priority)
{
}

void OncePerKindLog::logCaught(const std::string& operation) noexcept
{
    if (!isNewKind(operation))
        return;
    try
    {
        utility::logCaught(Poco::Logger::get(_loggerName), operation, _priority);
    }
    catch (...)
    {
        // No logger to be had (no memory): nothing is left that could tell.
    }
}

void OncePerKindLog::logUnexpected(const std::string& function) noexcept
{
    if (!isNewKind(function))
        return;
    try
    {
        std::string text = "Unexpected Exception in " + function;
        try
        {
            throw;
        }
        catch (const Poco::Exception& exception)
        {
            text += ": " + exception.displayText();
        }
        catch (...)
        {
        }
        Poco::Logger::get(_loggerName).log(Poco::Message(_loggerName, text, _priority));
    }
    catch (...)
    {
        // No memory for the line: nothing is left that could tell.
    }
}

void OncePerKindLog::logInWords(const std::string& operation, const Words& words, const char* file, int line) noexcept
{
    if (!isNewKind(operation))
        return;
    try
    {
        std::string text = words.otherText;
        Poco::Message::Priority priority = words.otherPriority;
        try
        {
            throw;
        }
        catch (const Poco::Exception& exception)
        {
            text = Poco::format(words.pocoFormat, exception.displayText());
            priority = words.pocoPriority;
        }
        catch (...)
        {
        }
        Poco::Logger::get(_loggerName).log(Poco::Message(_loggerName, text, priority, file, line));
    }
    catch (...)
    {
        // No memory for the line, or a channel that fails: nothing is left
        // that could tell.
    }
}

bool OncePerKindLog::isNewKind(const std::string& operation) noexcept
{
    try
    {
        const std::string kind = operation + '\n' + currentExceptionType();
        std::lock_guard<std::mutex> lock(_mutex);
        if (_seen.count(kind) != 0)
            return false;
        if (_seen.size() < MAX_KINDS)
            _seen.insert(kind);
    }
    catch (...)
    {
        // Without memory to tell kinds apart, the failure counts as new.
    }
    return true;
}

void OncePerKindLog::forget() noexcept
{
    std::lock_guard<std::mutex> lock(_mutex);
    _seen.clear();
}

} // namespace utility
} // namespace lumora
