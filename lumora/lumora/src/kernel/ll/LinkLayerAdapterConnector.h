#ifndef Lumora_Kernel_LinkLayerAdapterConnector_INCLUDED
#define Lumora_Kernel_LinkLayerAdapterConnector_INCLUDED

#include "connector/QueueConnector.h"
#include "connector/SlotGuard.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace lumora {
namespace kernel {

/// A queue connector placed in front of a KNX RF port when services run
/// without a kernel: sent packets go to the port; the port's received
/// packets are delivered again after the RF reception filter, each accepted
/// KnxPacket with event 9 (telegram received). The port's other events are
/// passed on; its own event 9 is not.
///
/// The adapter never owns the port; the port must outlive it. onPacket and
/// onEvent run on the thread on which the port raises its signals (its
/// notification handler); txImpl on the sender's thread. The destructor
/// waits for a running onPacket or onEvent before its members go.
class LinkLayerAdapterConnector : public connector::QueueConnector
{
public:
    static constexpr unsigned long EVENT_TELEGRAM_RECEIVED = 9;

    /// sourceAdapter: the port (not owned); connected at once.
    explicit LinkLayerAdapterConnector(connector::QueueConnector& sourceAdapter);
    ~LinkLayerAdapterConnector() override;

    /// (Re)connects to the adapter's packet and event signals.
    void connectSource();
    /// The adapter's description; empty without adapter.
    std::string getDescription() const override;

protected:
    /// The adapter's send; KernelException "Source adapter not set" (0x3000)
    /// without adapter.
    void txImpl(connector::Packet::Ptr packet) override;

private:
    void onPacket(const connector::Packet::Ptr& packet, int direction);
    void onEvent(unsigned long event);

    std::shared_ptr<connector::QueueConnector> _sourceAdapter;  // not owned (no-op deleter)
    connector::SlotGuard _slotGuard;
    boost::signals2::scoped_connection _packetConnection;
    boost::signals2::scoped_connection _eventConnection;
};

} // namespace kernel
} // namespace lumora

#endif
