#ifndef Lumora_Access_KnxNetIpResponseWaiter_INCLUDED
#define Lumora_Access_KnxNetIpResponseWaiter_INCLUDED

#include "connector/ScopedQueueConnectorRxQueue.h"
#include "frame/knxnetip/KnxNetIpFrame.h"
#include "knx/AbstractFormatter.h"

namespace lumora {
namespace access {

/// Waits on a scoped receive queue (registered before the request went out)
/// for the first valid frame of one service type and copies it into target.
/// Runs on the waiting thread; queue and target are not owned.
struct KnxNetIpResponseWaiter
{
    connector::ScopedQueueConnectorRxQueue& queue;
    frame::knxnetip::KnxNetIpFrame& target;
    uint16_t serviceType;

    /// One packet from the queue within timeoutMs: the packet when it is a
    /// valid frame of the service type (then copied into target), else null.
    /// Throws the queue's Poco::TimeoutException when nothing arrives.
    connector::Packet::Ptr receive(int timeoutMs);
};

/// The matching packet, taking packets until timeoutMs has passed since the
/// start; Poco::TimeoutException (code 0) without a match. Each take waits
/// up to the full timeout.
connector::Packet::Ptr waitForKnxNetIpResponse(KnxNetIpResponseWaiter& waiter, int timeoutMs);

/// The same with a formatter as matcher: each packet is read into it (parse
/// errors swallowed) and the first one for which it is valid is returned.
connector::Packet::Ptr waitForResponse(connector::ScopedQueueConnectorRxQueue& queue,
    knx::AbstractFormatter& matcher, int timeoutMs);

} // namespace access
} // namespace lumora

#endif
