#ifndef Lumora_Access_TelegramMatcher_INCLUDED
#define Lumora_Access_TelegramMatcher_INCLUDED

#include "access/core/KnxPacket.h"
#include "access/core/TransportPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"

#include <vector>

namespace lumora {
namespace knx {
class BaseTelegramFormatter;
}
namespace access {

/// A temporary receive queue and the telegram templates that recognise the
/// awaited answer. Neither is owned: both live on the waiting caller's stack
/// for one request. Runs on the waiting thread; the queue is filled on the
/// port's receive thread.
class TelegramMatcher
{
public:
    TelegramMatcher(connector::ScopedQueueConnectorRxQueue& queue, std::vector<knx::BaseTelegramFormatter*> templates);

    /// The next packet of the queue (waiting up to timeoutMs; the queue's
    /// Poco::TimeoutException passes out) when one template, tried in list
    /// order, reads it and is valid; otherwise an empty pointer (the packet
    /// is dropped from this queue only). The accepting template keeps the
    /// packet's fields.
    connector::Packet::Ptr receive(int timeoutMs) const;

private:
    connector::ScopedQueueConnectorRxQueue& _queue;
    std::vector<knx::BaseTelegramFormatter*> _templates;
};

/// The first received KnxPacket that the matcher accepts. Each attempt
/// waits the full timeout; a quiet queue ends with the queue's
/// Poco::TimeoutException, a stream of other packets with
/// Poco::TimeoutException (code 0) once timeoutMs have passed.
KnxPacket::Ptr waitForKnxPacket(const TelegramMatcher& matcher, long timeoutMs);
/// The same for a TransportPacket.
TransportPacket::Ptr waitForTransportPacket(const TelegramMatcher& matcher, long timeoutMs);
/// waitForKnxPacket over a matcher with several templates, tried in order.
KnxPacket::Ptr waitForAnyKnxPacket(const TelegramMatcher& matcher, long timeoutMs);

/// Waits for a cEMI L_Data.con (0x2E) and drops it; Poco::TimeoutException.
void waitLDataCon(connector::ScopedQueueConnectorRxQueue& queue, long timeoutMs);
/// Waits for a cEMI L_Raw.con (0x2F) and drops it; Poco::TimeoutException.
void waitLRawCon(connector::ScopedQueueConnectorRxQueue& queue, long timeoutMs);
/// Waits for the L_Data.con of the sent cEMI L_Data.req: same destination,
/// address type and TPDU (the interface may fill in the source and sets the
/// confirm flag). Other confirmations are skipped. Returns the packet so the
/// caller can look at its confirm (error) flag; Poco::TimeoutException.
KnxPacket::Ptr waitLDataConOf(connector::ScopedQueueConnectorRxQueue& queue, const connector::Packet::Bytes& sent,
    long timeoutMs);

/// A new KnxPacket of size zero bytes.
KnxPacket::Ptr makeKnxPacket(std::size_t size);

} // namespace access
} // namespace lumora

#endif
