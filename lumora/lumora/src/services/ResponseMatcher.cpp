/*
 * Decides whether a received packet is the awaited answer, and measures how long a waiting loop
 * may go on. Both matchers parse into the caller's response telegram, so after a match it holds
 * the answer. Anything thrown while parsing or checking counts as no match, so a stray packet does
 * not end the wait.
 */
#include "services/ResponseMatcher.h"

#include "knx/AbstractFrame.h"

namespace lumora {
namespace services {

namespace {

bool readValid(knx::BaseTelegramFormatter& response, const connector::Packet::Ptr& packet)
{
    if (!packet)
        return false;
    // Overwrites response even when the packet turns out not to match, so its content is
    // meaningful only after a match.
    response.read(packet->getBuffer());
    return response.isValid();
}

} // namespace

ResponseMatcher::ResponseMatcher(Poco::Event& cancelEvent, connector::ScopedQueueConnectorRxQueue& queue,
    knx::BaseTelegramFormatter& response, uint16_t source, uint16_t destination)
    : cancelEvent(cancelEvent), queue(queue), response(response), source(source), destination(destination)
{
}

bool ResponseMatcher::matches(const connector::Packet::Ptr& packet) const
{
    try
    {
        if (!readValid(response, packet))
            return false;
        auto* frame = dynamic_cast<knx::AbstractFrame*>(&response);
        // A response that is not an AbstractFrame has no addresses to compare, so it matches only
        // when both expected values are 0.
        if (source != 0 && (!frame || frame->getSource() != source))
            return false;
        if (destination != 0 && (!frame || frame->getDestination() != destination))
            return false;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

ResponsePredicateMatcher::ResponsePredicateMatcher(Poco::Event& cancelEvent,
    connector::ScopedQueueConnectorRxQueue& queue, knx::BaseTelegramFormatter& response, Predicate predicate)
    : cancelEvent(cancelEvent), queue(queue), response(response), predicate(std::move(predicate))
{
}

bool ResponsePredicateMatcher::matches(const connector::Packet::Ptr& packet) const
{
    try
    {
        // The order matters: the predicate reads what readValid has just parsed. An empty
        // predicate never matches.
        return readValid(response, packet) && predicate && predicate();
    }
    catch (...)
    {
        return false;
    }
}

// The limit is widened before the multiplication, so 3000000 ms becomes 3000000000 microseconds
// without overflowing int.
Deadline::Deadline(int limitMs)
    : _limitMs(limitMs), _start(), _limitUs(static_cast<Poco::Timestamp::TimeDiff>(limitMs) * 1000)
{
}

bool Deadline::hasPassed() const
{
    return _start.elapsed() > _limitUs;
}

} // namespace services
} // namespace lumora
