/*
 * Both functions wait for a packet by repeated attempts under one overall deadline.
 * receivePacketIf supplies a receive-and-test step, and receiveUntil repeats it and decides when
 * to give up.
 */
#include "utility/ReceivePacketIf.h"

#include <Poco/Timestamp.h>

namespace lumora {
namespace utility {

connector::Packet::Ptr receivePacketIf(connector::Connector& connector, long timeoutMs,
    const std::function<bool(const connector::Packet::Ptr&)>& accept)
{
    return receiveUntil(timeoutMs, [&connector, timeoutMs, &accept]() {
        connector::Packet::Ptr packet = connector.receive(static_cast<int>(timeoutMs));
        // A rejected packet becomes a null pointer, which receiveUntil reads as "try again"; it is
        // not put back.
        return packet && accept(packet) ? packet : connector::Packet::Ptr();
    });
}

connector::Packet::Ptr receiveUntil(long timeoutMs, const std::function<connector::Packet::Ptr()>& attempt)
{
    const Poco::Timestamp start;
    const Poco::Timestamp::TimeDiff limit = static_cast<Poco::Timestamp::TimeDiff>(timeoutMs) * 1000;
    // Timestamp differences are in microseconds. The deadline is checked only between attempts:
    // with timeoutMs 500, an attempt begun at 499 ms may still wait its own 500 ms.
    while (start.elapsed() <= limit)
    {
        try
        {
            connector::Packet::Ptr packet = attempt();
            if (packet)
                return packet;
        }
        catch (...)
        {
            // This attempt is over; the deadline decides whether another starts.
        }
    }
    throw Poco::TimeoutException();
}

} // namespace utility
} // namespace lumora
