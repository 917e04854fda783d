#ifndef Lumora_Stack_SecureSyncResponseFilter_INCLUDED
#define Lumora_Stack_SecureSyncResponseFilter_INCLUDED

#include "access/core/KnxPacket.h"
#include "connector/Connector.h"

#include <cstdint>
#include <memory>

namespace lumora {
namespace frame {
namespace knx {
class LPDU;
}
} // namespace frame
namespace stack {

/// One wait for the S-A_Sync_Res of a remote device: reads received packets
/// from a scoped receive queue and accepts only a synchronisation response
/// (secure APDU, SCF bits 6-4 = 001 and bits 1-0 = 11) that comes from the
/// remote: an L_Data frame whose source is remote, or, when the interface
/// carries the transport layer (localTransport), a cEMI transport-layer
/// frame, which names no addresses. Runs on the waiting thread; the queue is
/// filled by the port's receive thread.
class SecureSyncResponseFilter
{
public:
    /// queue and frameTemplate are not owned and must outlive the filter.
    SecureSyncResponseFilter(connector::Connector& queue, frame::knx::LPDU& frameTemplate, uint16_t remote,
        bool localTransport);

    /// Receives one packet (waiting up to timeoutMs): the packet when it is
    /// an accepted response, whose bytes are then copied into the template;
    /// otherwise, and on any exception (the receive timeout included), empty.
    /// A failure other than the time-out (a telegram of the remote that
    /// cannot be read as a secured APDU) is logged at information level to
    /// "lumora.stack.SecureSyncResponseFilter" first.
    connector::Packet::Ptr receiveOne(long timeoutMs);

private:
    bool isSyncResponse(const std::vector<uint8_t>& bytes) const;

    connector::Connector& _queue;
    frame::knx::LPDU& _template;
    const uint16_t _remote;
    const bool _localTransport;
};

/// Calls filter.receiveOne with the full limit until it returns a KnxPacket
/// or more than timeoutMs have passed since the start (then
/// Poco::TimeoutException without message).
access::KnxPacket::Ptr receiveSecureSyncResponse(SecureSyncResponseFilter& filter, long timeoutMs);

} // namespace stack
} // namespace lumora

#endif
