#ifndef Lumora_Tests_LoopbackConnector_INCLUDED
#define Lumora_Tests_LoopbackConnector_INCLUDED

#include "connector/PacketQueue.h"
#include "connector/QueueConnector.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {
namespace test {

/// A queue connector whose "wire" is an in-memory queue: txImpl records the
/// packet, reports it as sent and (with echo on) puts it on the wire; the
/// receive thread takes packets off the wire and reports them as received.
/// inject puts a packet on the wire as if a peer had sent it.
///
/// Opening starts the receive thread and, when made with asyncTx, the
/// transmit thread; closing stops both. A tx hook, run in txImpl before the
/// packet is recorded, lets tests block or throw on the transmitting thread.
class LoopbackConnector : public connector::QueueConnector
{
public:
    using Ptr = std::shared_ptr<LoopbackConnector>;
    using TxHook = std::function<void(const connector::Packet::Ptr&)>;

    static const char* const PORT_TYPE_VALUE;

    explicit LoopbackConnector(bool asyncTx = false, bool echo = true);
    /// Closes (stops both threads).
    ~LoopbackConnector() override;

    std::string getDescription() const override;

    /// Reported as received by the receive thread (the connector must be open).
    void inject(const connector::Packet::Ptr& packet);
    /// Only while no packet is being sent.
    void setTxHook(const TxHook& hook);

    /// Packets txImpl transmitted, in order, and the threads it ran on.
    std::vector<connector::Packet::Ptr> transmitted() const;
    std::vector<std::thread::id> transmitThreads() const;
    std::size_t pendingTx() { return txQueue().size(); }

    using connector::QueueConnector::notifyRx;

protected:
    void openImpl() override;
    void txImpl(connector::Packet::Ptr packet) override;
    void rxImpl() override;

private:
    bool _asyncTx;
    bool _echo;
    TxHook _txHook;
    connector::PacketQueue _wire;
    mutable std::mutex _mutex;
    std::vector<connector::Packet::Ptr> _transmitted;
    std::vector<std::thread::id> _transmitThreads;
};

} // namespace test
} // namespace lumora

#endif
