/*
 * Drops repeated failures by comparing the current exception's text with a mutex-guarded set of
 * those already seen.
 */
#include "core/OncePerKindLog.h"

#include "core/ExceptionMessage.h"
#include "utility/ExceptionText.h"

namespace mek {

OncePerKindLog::OncePerKindLog(const std::string& loggerName, Poco::Message::Priority priority):
    _loggerName(loggerName), _priority(priority)
{
}

void OncePerKindLog::logCaught(const std::string& operation) noexcept
{
    try
    {
        // The operation is part of the key, so the same error in two operations is logged twice.
        const std::string kind = operation + ": " + lumora::utility::currentExceptionText();
        std::lock_guard<std::mutex> lock(_mutex);
        if (_seen.count(kind) != 0)
            return;
        if (_seen.size() < MAX_KINDS)
            _seen.insert(kind);
    }
    catch (...)
    {
        // Without memory to tell kinds apart, the failure is still logged below.
    }
    // The lock is already released here, so slow logging does not block other threads.
    mek::logCaught(_loggerName, operation, _priority);
}

} // namespace mek
