/*
 * Picks one wanted response out of the packets arriving on a scoped queue. Both public waits hand
 * a take-and-match step to waitUntil, which repeats it as long as it yields null. A timeout thrown
 * by the queue itself passes through every step and ends the wait at once.
 */
#include "access/ip/tunneling/details/KnxNetIpResponseWaiter.h"

#include "access/ip/tunneling/KnxNetIpPacket.h"

#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <functional>

namespace lumora {
namespace access {

namespace {

/// Takes packets until accept returns one or timeoutMs has passed.
connector::Packet::Ptr waitUntil(
    const std::function<connector::Packet::Ptr(int)>& takeAndMatch, int timeoutMs)
{
    const Poco::Timestamp start;
    // elapsed counts microseconds, so 10000 ms become 10000000; the cast comes first because
    // 3000000 ms times 1000 would overflow a 32-bit int. With 10000 ms, a mismatch after 9 s
    // starts another full take, so silence then ends the wait after about 19 s.
    while (start.elapsed() <= static_cast<Poco::Timestamp::TimeDiff>(timeoutMs) * 1000)
    {
        if (connector::Packet::Ptr packet = takeAndMatch(timeoutMs))
            return packet;
    }
    throw Poco::TimeoutException();
}

} // namespace

connector::Packet::Ptr KnxNetIpResponseWaiter::receive(int timeoutMs)
{
    // Kept outside the try so that the queue's timeout reaches the caller instead of counting as a
    // mismatch.
    connector::Packet::Ptr packet = queue.receive(timeoutMs);
    try
    {
        frame::knxnetip::KnxNetIpFrame frame(packet->getBuffer());
        if (frame.isValid() && frame.getServiceType() == serviceType)
        {
            target.assign(packet->getBuffer());
            return packet;
        }
    }
    catch (const std::exception&)
    {
    }
    return nullptr;
}

connector::Packet::Ptr waitForKnxNetIpResponse(KnxNetIpResponseWaiter& waiter, int timeoutMs)
{
    return waitUntil(
        [&waiter](int timeout) -> connector::Packet::Ptr {
            connector::Packet::Ptr packet = waiter.receive(timeout);
            return std::dynamic_pointer_cast<KnxNetIpPacket>(packet) ? packet : nullptr;
        },
        timeoutMs);
}

connector::Packet::Ptr waitForResponse(connector::ScopedQueueConnectorRxQueue& queue,
    knx::AbstractFormatter& matcher, int timeoutMs)
{
    return waitUntil(
        [&](int timeout) -> connector::Packet::Ptr {
            connector::Packet::Ptr packet = queue.receive(timeout);
            try
            {
                knx::readFrom(matcher, packet->getBuffer());
            }
            catch (const std::exception&)
            {
                return nullptr;
            }
            return matcher.isValid() ? packet : nullptr;
        },
        timeoutMs);
}

} // namespace access
} // namespace lumora
