#ifndef Lumora_Kernel_LinkLayer_INCLUDED
#define Lumora_Kernel_LinkLayer_INCLUDED

#include "access/core/KnxPacket.h"
#include "connector/Connector.h"
#include "kernel/core/ProtocolLayer.h"

#include <Poco/ExpireLRUCache.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace lumora {
namespace access {
class KnxPort;
}
namespace kernel {

/// The bottom layer of the kernel: sends each telegram into the port's
/// layered stack and feeds the telegrams that stack receives into the
/// kernel's event queue, after dropping KNX RF repetitions (the same RF
/// SN/DoA, source and LFN with identical bytes within 500 ms; 7 entries)
/// and telegrams that the RF reception filter refuses. Logs on
/// "knx.kernel.LinkLayer".
///
/// send runs on the kernel's event thread and may block as long as the
/// port's send. onReceive runs on the thread on which the port's stack
/// raises its receive signal; it holds the receive mutex for its whole run
/// and only posts into the kernel, never waiting for the event thread.
/// start and stop run on the thread that starts or stops the kernel; stop
/// returns only after a running callback has finished.
class LinkLayer : public ProtocolLayer
{
public:
    /// SN/DoA bytes, source address, link-layer frame number.
    using RepetitionKey = std::tuple<std::vector<uint8_t>, uint16_t, uint8_t>;

    static constexpr long REPETITION_CACHE_SIZE = 7;
    static constexpr long REPETITION_EXPIRY_MS = 500;

    /// port is shared for the layer's lifetime; Poco::NullPointerException
    /// "knxPort" when empty. repetitionExpiryMs: how long a received RF
    /// telegram is remembered for the repetition filter.
    explicit LinkLayer(const std::shared_ptr<access::KnxPort>& port, long repetitionExpiryMs = REPETITION_EXPIRY_MS);
    /// As stop.
    ~LinkLayer() override;

    /// Connects to the receive signal of the port's stack (replacing an
    /// earlier connection).
    void start() override;
    /// Disconnects and waits for a running receive callback.
    void stop() override;
    /// A telegram goes to the port's stack (its send); timer events are left
    /// alone. The port's exception ends the packet's travel.
    void send(const ProtocolPacket::Ptr& packet) override;
    /// Nothing: received telegrams are filtered before they enter the kernel.
    void receive(const ProtocolPacket::Ptr& packet) override;

private:
    /// What the receive callback uses; shared with the signal's slot so that
    /// a callback under way never touches a destroyed layer.
    struct ReceiveState
    {
        ReceiveState(connector::Connector* port, long expiryMs);

        std::mutex mutex;
        bool stopped{false};
        connector::Connector* pPort;  // not owned; the layer keeps the port alive
        ProtocolStack* pStack{nullptr};  // not owned
        Poco::ExpireLRUCache<RepetitionKey, connector::Packet::Ptr> cache;
    };

    static void onReceive(const std::shared_ptr<ReceiveState>& state, const connector::Packet::Ptr& packet);
    static bool acceptReceived(ReceiveState& state, const access::KnxPacket::Ptr& packet);
    static bool isRepetition(ReceiveState& state, const access::KnxPacket::Ptr& packet);

    std::shared_ptr<access::KnxPort> _knxPort;
    std::shared_ptr<ReceiveState> _state;
    boost::signals2::scoped_connection _receiveConnection;
};

} // namespace kernel
} // namespace lumora

#endif
