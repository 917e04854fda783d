/*
 * Swaps a Poco logger's channel for an in-memory sink, so that a test can query, wait for and
 * react to what is logged. Logging threads append under the sink's mutex and signal its condition
 * variable; texts, waitFor, priorityOf and onMessage take the same mutex from the test's side. The
 * logger's former channel receives nothing from it until the destructor puts that channel back.
 */
#include "support/LogCapture.h"

#include <Poco/Logger.h>

#include <chrono>
#include <utility>

namespace lumora {
namespace test {

class LogCapture::Sink : public Poco::Channel
{
public:
    void log(const Poco::Message& message) override
    {
        // Matching actions are copied under the lock and called after its release, so an action
        // may itself call texts or onMessage without deadlocking on the non-recursive mutex.
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(message);
            changed.notify_all();
            for (const auto& entry : actions)
            {
                if (message.getText().find(entry.first) != std::string::npos)
                    due.push_back(entry.second);
            }
        }
        for (const auto& action : due)
            action();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Poco::Message> messages;
    std::vector<std::pair<std::string, std::function<void()>>> actions;
};

LogCapture::LogCapture(const std::string& loggerName) :
    _loggerName(loggerName),
    _sink(new Sink)
{
    Poco::Logger& logger = Poco::Logger::get(loggerName);
    _previousChannel = logger.getChannel();
    // The capture holds its own reference, because setChannel makes the logger release its one and
    // the channel could otherwise be destroyed before it is put back.
    if (_previousChannel != nullptr)
        _previousChannel->duplicate();
    _previousLevel = logger.getLevel();
    logger.setChannel(_sink);
    logger.setLevel(Poco::Message::PRIO_DEBUG);
}

LogCapture::~LogCapture()
{
    Poco::Logger& logger = Poco::Logger::get(_loggerName);
    logger.setChannel(_previousChannel);
    logger.setLevel(_previousLevel);
    if (_previousChannel != nullptr)
        _previousChannel->release();
}

std::vector<std::string> LogCapture::texts() const
{
    std::lock_guard<std::mutex> lock(_sink->mutex);
    std::vector<std::string> result;
    for (const auto& message : _sink->messages)
        result.push_back(message.getText());
    return result;
}

std::size_t LogCapture::count(const std::string& part) const
{
    std::size_t result = 0;
    for (const auto& text : texts())
    {
        // A text that contains part twice still counts once.
        if (text.find(part) != std::string::npos)
            ++result;
    }
    return result;
}

bool LogCapture::waitFor(const std::string& part, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(_sink->mutex);
    // The predicate is checked before the first wait, so a message recorded before the call gives
    // true at once.
    return _sink->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& message : _sink->messages)
        {
            if (message.getText().find(part) != std::string::npos)
                return true;
        }
        return false;
    });
}

int LogCapture::priorityOf(const std::string& part) const
{
    std::lock_guard<std::mutex> lock(_sink->mutex);
    for (const auto& message : _sink->messages)
    {
        if (message.getText().find(part) != std::string::npos)
            return message.getPriority();
    }
    return 0;
}

void LogCapture::onMessage(const std::string& part, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(_sink->mutex);
    _sink->actions.emplace_back(part, std::move(action));
}

} // namespace test
} // namespace lumora
