#ifndef Lumora_Test_LogCapture_INCLUDED
#define Lumora_Test_LogCapture_INCLUDED

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <mutex>
#include <string>
#include <vector>

namespace lumora {
namespace test {

/// Collects the messages of one named POCO logger for the lifetime of the
/// object; restores the logger's channel and level afterwards. Thread-safe.
class LogCapture
{
public:
    explicit LogCapture(const std::string& loggerName, int level = Poco::Message::PRIO_TRACE) :
        _logger(Poco::Logger::get(loggerName)),
        _previousChannel(_logger.getChannel()),
        _previousLevel(_logger.getLevel()),
        _channel(new Collector)
    {
        _logger.setChannel(_channel);
        _logger.setLevel(level);
    }

    ~LogCapture()
    {
        _logger.setChannel(_previousChannel);
        _logger.setLevel(_previousLevel);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts logged so far, in order.
    std::vector<std::string> texts() const
    {
        std::lock_guard<std::mutex> lock(_channel->mutex);
        return _channel->texts;
    }

    /// The priorities logged so far, in the order of texts().
    std::vector<Poco::Message::Priority> priorities() const
    {
        std::lock_guard<std::mutex> lock(_channel->mutex);
        return _channel->priorities;
    }

private:
    struct Collector : public Poco::Channel
    {
        void log(const Poco::Message& message) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(message.getText());
            priorities.push_back(message.getPriority());
        }

        mutable std::mutex mutex;
        std::vector<std::string> texts;
        std::vector<Poco::Message::Priority> priorities;
    };

    Poco::Logger& _logger;
    Poco::Channel::Ptr _previousChannel;
    int _previousLevel;
    Poco::AutoPtr<Collector> _channel;
};

} // namespace test
} // namespace lumora

#endif
