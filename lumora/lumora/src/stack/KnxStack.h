#ifndef Lumora_Stack_KnxStack_INCLUDED
#define Lumora_Stack_KnxStack_INCLUDED

// The layered KNX stack of a port.
//
// AbstractStack        queue connector holding ordered layers between its users and its port
// AbstractLayer        one layer; the base passes packets on (sendDown / sendUp)
// KnxStack             the stack every KNX port holds: layers [1 transport, 2 security]
// KnxLayer             base of the KNX layers: port facts (addresses, keyring id)
// KnxTransportLayer    layer 1 while the kernel's transport layer runs: pass-through
// LocalTransportLayer  layer 1 without kernel transport layer: L_Data <-> cEMI T_Data/T_Connect
// KnxSecurityLayer     layer 2: KNX Data Security (secure, synchronise, decrypt)
// SecureSyncResponseFilter, receiveSecureSyncResponse   the wait for a sync response
// StackException, KeyNotFoundException                   the stack's exception family
//
//   users (kernel link layer, services, bus monitor)
//     | send (stack's transmit path)               ^ notifyRx: scoped queues, rx signals
//     v                                            |
//   KnxSecurityLayer (2)   encrypt / synchronise   | decrypt, unwrap
//     v                                            |
//   transport layer  (1)   pass-through or local   | T_Data.ind -> L_Data.ind
//     v                                            |
//   port: send -> txImpl (cEMI to the interface)   port's receive side: AccessPort::notifyRx
//                                                    (port's own queues first, then receive)
//
// Threads: send runs on the sender's thread (or the stack's transmit thread);
// receive runs on the thread that runs the port's notifyRx (see KnxPort.h);
// both directions may run at once. The security layer's synchronisation waits
// on the sender's thread for an answer that the port's receive side delivers
// into a scoped queue.
//
// Ownership: the port owns its stack (shared pointer, others may share it);
// the stack reaches its port through a pointer it does not own (the port
// outlives its stack); the stack owns its layers, which point back at it, and
// shares them with the calls running in them: setLocalTransportLayer may
// exchange layer 1 while the port receives, and the old layer lives until the
// call inside it returns.
// Errors: a failed send is logged and thrown to the sender; a failed receive
// is logged and the packet dropped.

#include "stack/AbstractStack.h"

#include <string>

namespace lumora {
namespace stack {

/// The stack of a KNX port: a KnxTransportLayer (id 1, bottom) and a
/// KnxSecurityLayer (id 2, top). The port facts it reads come from the
/// port's properties at the time of the call.
class KnxStack : public AbstractStack
{
public:
    using Ptr = std::shared_ptr<KnxStack>;

    static constexpr uint32_t TRANSPORT_LAYER_ID = 1;
    static constexpr uint32_t SECURITY_LAYER_ID = 2;

    /// port: the KNX port below (not owned; it must outlive the stack). Only
    /// the pointer is kept here, so a port may build its stack before its
    /// own bases.
    explicit KnxStack(connector::QueueConnector* port);
    ~KnxStack() override;

    /// Layer 1 becomes a LocalTransportLayer (local) or a pass-through
    /// KnxTransportLayer; the security layer learns the same. Called while a
    /// kernel binds the port, which may already be open and receiving.
    void setLocalTransportLayer(bool local);
    /// KNX Data Security overhead of a telegram to address: 13 when the
    /// port's keyring has a tool key (toolAccess) or group key for it, else 0.
    int getSecurityOverhead(uint16_t address, bool toolAccess);

    /// The port's "knx.individual_address", 0 when absent.
    int getIndividualAddress() const;
    /// The port's "knx.keyring_id"; Poco::NotFoundException when absent.
    std::string getKeyringId() const;
    /// The address this stack's telegrams are sent from: the tunnel's
    /// "knx.ip.tunnel_individual_address" on a "knx.ip.tunneling" port, else
    /// "knx.individual_address"; 0 when absent.
    int getSourceAddress() const;
};

} // namespace stack
} // namespace lumora

#endif
