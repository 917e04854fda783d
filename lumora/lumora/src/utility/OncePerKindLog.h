#ifndef Lumora_Utility_OncePerKindLog_INCLUDED
#define Lumora_Utility_OncePerKindLog_INCLUDED

#include <Poco/Message.h>

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

namespace lumora {
namespace utility {

/// The log of a catch-all on a path that runs again and again, such as a
/// model's data(), which every repaint calls, or the description of every
/// captured packet: each kind of failure is logged once, its repetitions
/// are dropped. A kind is the place (the operation) and the type of the
/// exception, not its text, which may carry the value that failed. At most
/// MAX_KINDS kinds are remembered; a kind beyond them is logged each time
/// it occurs. Any thread; never throws.
class OncePerKindLog
{
public:
    static constexpr std::size_t MAX_KINDS = 64;

    /// The texts a catch-all logs in its own words: a Poco::Exception as
    /// pocoFormat with its display text for the "%s", at pocoPriority; any
    /// other exception as otherText, at otherPriority.
    struct Words
    {
        const char* pocoFormat;
        Poco::Message::Priority pocoPriority;
        const char* otherText;
        Poco::Message::Priority otherPriority;
    };

    explicit OncePerKindLog(const std::string& loggerName, Poco::Message::Priority priority = Poco::Message::PRIO_WARNING);

    /// Only inside a catch block: logs the exception being handled as
    /// logCaught does ("<operation> failed: <text>") unless this kind was
    /// logged before.
    void logCaught(const std::string& operation) noexcept;
    /// Only inside a catch block: whether the exception being handled at
    /// this place is of a kind not seen before; it counts as seen now. For
    /// a caller that logs in words of its own.
    bool isNewKind(const std::string& operation) noexcept;
    /// Only inside a catch block, for a model's function (such as "data()")
    /// that must not let the exception out: unless this kind was logged
    /// before, logs "Unexpected Exception in <function>: <display text>" for
    /// a Poco::Exception and "Unexpected Exception in <function>" for any
    /// other.
    void logUnexpected(const std::string& function) noexcept;
    /// Only inside a catch block: unless this kind was logged before at
    /// operation, logs the exception being handled in words, with the source
    /// position (file and line) in the message.
    void logInWords(const std::string& operation, const Words& words, const char* file, int line) noexcept;
    /// Tests: forgets the kinds seen so far.
    void forget() noexcept;

private:
    std::string _loggerName;
    Poco::Message::Priority _priority;
    std::mutex _mutex;
    std::set<std::string> _seen;
};

} // namespace utility
} // namespace lumora

#endif
