#ifndef Lumora_Access_KnxPort_INCLUDED
#define Lumora_Access_KnxPort_INCLUDED

// KNX access ports.
//
// AccessPacket / KnxPacket   bytes a port sends or receives; KnxPacket holds one cEMI telegram
// AccessPort                 queue connector owning the port's layered stack (stack::KnxStack)
// KnxPort                    base of the KNX ports (USB, KNXnet/IP tunnelling and routing)
// RfDomainAddressFilter      drops RF L_Data.ind of other RF domains (details/)
//
// Calling sequence:
//   open  -> subclass openImpl (opens its transport)
//   users send on the port's stack -> stack layers -> KnxPort::send -> subclass txImpl
//         (cEMI bytes to the interface)
//   subclass receive thread -> notifyRx (AccessPort): the port's own scoped queues and
//         signals first, then the stack's receive -> layers -> the stack's receivers
//
// Threads: txImpl runs on the sender's thread (the stack's transmit path);
// notifyRx on the subclass's receive thread, which must not block on a send.
// Ownership: the port owns its stack (shared) and outlives it; the stack
// reaches the port through a pointer it does not own.

#include "access/core/AccessPort.h"

#include <memory>

namespace lumora {
namespace stack {
class KnxStack;
}
namespace access {

/// The common base of every port through which the system reaches a KNX
/// bus. A subclass moves cEMI bytes to and from its interface: its txImpl
/// transmits a KnxPacket, its receive path hands every received telegram to
/// notifyRx. The base creates the port's KnxStack and its "knx.*" defaults.
///
/// Properties read by the layers above: "knx.media_types", "knx.lazy_confirm"
/// (false at construction), "knx.rf_domain_address", "knx.individual_address",
/// "knx.keyring_id" (empty text at construction), "port.type",
/// "knx.use_data_sec". Log texts go to "knx.access.KnxPort".
class KnxPort : public AccessPort
{
public:
    using Ptr = std::shared_ptr<KnxPort>;

    /// Builds the port and its stack (a KnxStack on this port).
    KnxPort();
    ~KnxPort() override;

    /// The port's stack as a KnxStack; empty when it is of another kind.
    std::shared_ptr<stack::KnxStack> getKnxStack() const;
    /// "knx.lazy_confirm": true when the port does not confirm every sent
    /// telegram locally. Poco::NotFoundException when the key is absent.
    bool isLazyConfirm() const;

private:
    void initProperties();
};

} // namespace access
} // namespace lumora

#endif
