#include "utility/ExceptionText.h"

#include <Poco/Exception.h>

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

} // namespace utility
} // namespace lumora
