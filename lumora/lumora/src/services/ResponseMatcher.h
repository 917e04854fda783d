#ifndef Lumora_Services_ResponseMatcher_INCLUDED
#define Lumora_Services_ResponseMatcher_INCLUDED

#include "connector/Packet.h"

#include <Poco/Event.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <functional>

namespace lumora {
namespace connector {
class ScopedQueueConnectorRxQueue;
}
namespace knx {
class BaseTelegramFormatter;
}
namespace services {

/// One wait for an answer: the queue to read, the response telegram each
/// packet is parsed into (owned by the caller) and the expected source and
/// destination (0 = any). Lives for one wait on the waiting thread.
class ResponseMatcher
{
public:
    ResponseMatcher(Poco::Event& cancelEvent, connector::ScopedQueueConnectorRxQueue& queue,
        knx::BaseTelegramFormatter& response, uint16_t source, uint16_t destination);

    /// Parses packet into the response telegram: true when it is valid and
    /// its addresses are the expected ones. A parse error is no match.
    bool matches(const connector::Packet::Ptr& packet) const;

    Poco::Event& cancelEvent;
    connector::ScopedQueueConnectorRxQueue& queue;
    knx::BaseTelegramFormatter& response;
    const uint16_t source;
    const uint16_t destination;
};

/// ResponseMatcher with a predicate (bound by the caller to the response
/// telegram) in place of the two addresses.
class ResponsePredicateMatcher
{
public:
    using Predicate = std::function<bool()>;

    ResponsePredicateMatcher(Poco::Event& cancelEvent, connector::ScopedQueueConnectorRxQueue& queue,
        knx::BaseTelegramFormatter& response, Predicate predicate);

    /// Parses packet into the response telegram: true when it is valid and
    /// the predicate accepts it; exceptions count as no match.
    bool matches(const connector::Packet::Ptr& packet) const;

    Poco::Event& cancelEvent;
    connector::ScopedQueueConnectorRxQueue& queue;
    knx::BaseTelegramFormatter& response;
    const Predicate predicate;
};

/// The time limit of a wait loop: passed once more than limit milliseconds
/// went by since construction.
class Deadline
{
public:
    explicit Deadline(int limitMs);
    bool hasPassed() const;

private:
    const int _limitMs;
    const Poco::Timestamp _start;
    const Poco::Timestamp::TimeDiff _limitUs;
};

} // namespace services
} // namespace lumora

#endif
