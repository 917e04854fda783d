#ifndef Mek_Core_OncePerKindLog_INCLUDED
#define Mek_Core_OncePerKindLog_INCLUDED

#include <Poco/Message.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace mek {

/// The log of a catch-all on a path that runs again and again, such as a
/// model's data(), which every repaint calls: each kind of failure is logged
/// once (as logCaught does: "<operation> failed: <text>"), its repetitions
/// are dropped. A kind is the text that would be logged. At most MAX_KINDS
/// kinds are remembered; a kind beyond them is logged each time it occurs.
/// Any thread; never throws.
class OncePerKindLog
{
public:
    static constexpr std::size_t MAX_KINDS = 64;

    explicit OncePerKindLog(const std::string& loggerName, Poco::Message::Priority priority = Poco::Message::PRIO_WARNING);

    /// Only inside a catch block: logs the exception being handled unless
    /// this kind was logged before.
    void logCaught(const std::string& operation) noexcept;

private:
    std::string _loggerName;
    Poco::Message::Priority _priority;
    std::mutex _mutex;
    std::set<std::string> _seen;
};

} // namespace mek

#endif
