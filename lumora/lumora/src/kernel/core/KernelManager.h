#ifndef Lumora_Kernel_KernelManager_INCLUDED
#define Lumora_Kernel_KernelManager_INCLUDED

#include "access/core/KnxPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "kernel/core/ProtocolStack.h"

#include <cstdint>

namespace lumora {
namespace knx {
class AbstractFrame;
}
namespace kernel {

/// The kernel protocol stack that the service port sends through: opens a
/// transport connection before connection-oriented data and waits for the
/// local confirmation of every telegram it sends, matched to the telegram's
/// destination.
///
/// send, connect and waitConfirm run on the caller's thread (the thread of
/// a service); each call registers its own scoped receive queue before it
/// sends, so no confirmation is missed, and keeps only the confirmation or
/// disconnect for its own destination. Several callers may send at once.
class KernelManager : public ProtocolStack
{
public:
    using Ptr = std::shared_ptr<KernelManager>;

    static constexpr long CONNECT_TIMEOUT_MS = 1000;

    KernelManager();
    /// stop (any exception ignored), then the stack goes.
    ~KernelManager() override;

    /// Sends one telegram and waits up to timeoutMs for its local
    /// confirmation; connects first for T_Data_Connected.
    /// Poco::NullPointerException "knxPacket" for an empty packet;
    /// ConfirmTimeoutException (0x300B), DisconnectedException (0x3004),
    /// NegativeConfirmException (0x3006), the exceptions of connect and the
    /// layer error of the stack's send.
    void send(const access::KnxPacket::Ptr& knxPacket, long timeoutMs);
    using ProtocolStack::send;
    /// Opens a transport connection to the telegram's destination unless one
    /// is recorded: T_Connect, confirmation within 1000 ms.
    /// ConnectionFailedRejectedException (0x300A) when the connection is
    /// closed instead, ConnectionFailedNoResponseException (0x300A) on a
    /// negative confirmation, ConfirmTimeoutException (0x300B) without one.
    void connect(const knx::AbstractFrame& telegram);
    /// Waits on queue for the L_Data.con or T_Disconnect of a telegram sent
    /// to address; others are skipped. See send for the exceptions.
    void waitConfirm(connector::ScopedQueueConnectorRxQueue& queue, unsigned address, long timeoutMs);

    /// Predicates over cEMI bytes; false for anything unreadable.
    /// L_Data.con with destination address.
    static bool isConfirmFor(const connector::Packet::Bytes& bytes, unsigned address);
    /// The same with the confirm (error) flag set.
    static bool isNegativeConfirmFor(const connector::Packet::Bytes& bytes, unsigned address);
    /// T_Disconnect (any message code) with destination address.
    static bool isDisconnectFor(const connector::Packet::Bytes& bytes, unsigned address);
    /// The same with the confirm flag set (a failed connection attempt).
    static bool isNegativeDisconnectFor(const connector::Packet::Bytes& bytes, unsigned address);
};

} // namespace kernel
} // namespace lumora

#endif
