#ifndef Lumora_Utility_ReceivePacketIf_INCLUDED
#define Lumora_Utility_ReceivePacketIf_INCLUDED

#include "connector/Connector.h"

#include <functional>

namespace lumora {
namespace utility {

/// Receives from connector (each attempt waits up to timeoutMs) until a
/// packet satisfies accept, and returns it. An exception of one attempt (the
/// receive timeout included) ends that attempt only. When more than timeoutMs
/// have passed since the start: Poco::TimeoutException without message.
/// Runs on the waiting thread; connector is normally a scoped receive queue.
connector::Packet::Ptr receivePacketIf(connector::Connector& connector, long timeoutMs,
    const std::function<bool(const connector::Packet::Ptr&)>& accept);

/// The loop under receivePacketIf: calls attempt (which waits up to timeoutMs
/// itself) until it returns a packet, and returns that packet. An exception of
/// one attempt ends that attempt only. When more than timeoutMs have passed
/// since the start: Poco::TimeoutException without message.
connector::Packet::Ptr receiveUntil(long timeoutMs, const std::function<connector::Packet::Ptr()>& attempt);

} // namespace utility
} // namespace lumora

#endif
