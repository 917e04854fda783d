/*
 * Loops sent packets back through an in-memory queue in place of a real port. A packet goes from
 * txImpl to notifyTx and, with echo on, through inject to _wire, where rxImpl picks it up for
 * notifyRx. _mutex guards the hook and the two transmission records, not the wire.
 */
#include "support/LoopbackConnector.h"

#include "connector/SdkKeys.h"

namespace lumora {
namespace test {

using connector::Packet;
using connector::PacketNotification;

const char* const LoopbackConnector::PORT_TYPE_VALUE = "test.loopback";

LoopbackConnector::LoopbackConnector(bool asyncTx, bool echo) :
    _asyncTx(asyncTx),
    _echo(echo)
{
    setProperty(keys::PORT_TYPE, std::string(PORT_TYPE_VALUE));
}

LoopbackConnector::~LoopbackConnector()
{
    // An exception leaving a destructor would end the process, and the thread stops below must
    // still run.
    try
    {
        close();
    }
    catch (...)
    {
    }
    // Threads may still run when a test opened nothing but started them.
    stopRxThread();
    stopTxThread();
}

std::string LoopbackConnector::getDescription() const
{
    return "Loopback";
}

void LoopbackConnector::inject(const Packet::Ptr& packet)
{
    _wire.push(std::make_shared<PacketNotification>(packet, PacketNotification::DIRECTION_RX));
}

void LoopbackConnector::setTxHook(const TxHook& hook)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _txHook = hook;
}

std::vector<Packet::Ptr> LoopbackConnector::transmitted() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _transmitted;
}

std::vector<std::thread::id> LoopbackConnector::transmitThreads() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _transmitThreads;
}

void LoopbackConnector::openImpl()
{
    startRxThread(0);
    if (_asyncTx)
        startTxThread(0);
}

void LoopbackConnector::txImpl(Packet::Ptr packet)
{
    // The hook is copied so that it runs without _mutex: one that blocks does not hold up
    // transmitted, and one that throws leaves the packet unrecorded, unreported and not echoed.
    TxHook hook;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        hook = _txHook;
    }
    if (hook)
        hook(packet);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Both lists grow under one lock, so entry i of each belongs to the same transmission.
        _transmitted.push_back(packet);
        _transmitThreads.push_back(std::this_thread::get_id());
    }
    notifyTx(packet);
    if (_echo)
        inject(packet);
}

void LoopbackConnector::rxImpl()
{
    Packet::Ptr packet = popPacket(_wire, 100, false);
    if (packet)
        notifyRx(packet);
}

} // namespace test
} // namespace lumora
