#ifndef Lumora_Tests_LogCapture_INCLUDED
#define Lumora_Tests_LogCapture_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// Collects the messages of one named Poco logger for the lifetime of the
/// object (every level from debug up), then puts the logger's channel and
/// level back. Install it before the threads that log start and let it go
/// after they are stopped: Poco does not lock a logger's channel pointer.
class LogCapture
{
public:
    explicit LogCapture(const std::string& loggerName);
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> texts() const;
    /// Number of messages whose text contains part.
    std::size_t count(const std::string& part) const;
    /// Waits up to timeoutMs until a message containing part was logged.
    bool waitFor(const std::string& part, int timeoutMs) const;
    /// The priority of the first message containing part; 0 when none.
    int priorityOf(const std::string& part) const;
    /// Runs action on the logging thread, after the message is recorded and
    /// outside the capture's lock, for every later message containing part.
    /// The logging thread waits for it: a test can hold the logging code at
    /// that point.
    void onMessage(const std::string& part, std::function<void()> action);

private:
    class Sink;

    std::string _loggerName;
    Poco::AutoPtr<Sink> _sink;
    Poco::Channel* _previousChannel;
    int _previousLevel;
};

} // namespace test
} // namespace lumora

#endif
