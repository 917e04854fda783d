/*
 * Sends packets either directly through txImpl or through a queue that a transmit thread drains,
 * and spreads received packets over the registered scoped queues. The flag _asyncTx decides the
 * path of each send; _mutex guards that flag and the list of scoped queues. Each pass of the
 * transmit thread takes at most one packet, while the receive thread runs the virtual rxImpl. Both
 * threads use this object through a plain pointer, so they must have ended before its members are
 * destroyed.
 */
#include "connector/QueueConnector.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>

namespace lumora {
namespace connector {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.connector.QueueConnector");
    return instance;
}

const int TX_POP_WAIT_MS = 1000;
const int RECEIVE_STEP_MS = 1000;

} // namespace

QueueConnector::QueueConnector() :
    _txFunction([this](ActiveFunction&) { txThread(); }, 0, "QueueConnector Tx", false),
    _rxFunction([this](ActiveFunction&) { rxImpl(); }, 0, "QueueConnector Rx", false)
{
    // Both work functions wait for their next packet by themselves; a yield
    // after each packet would only throttle a busy connection on a loaded
    // machine.
    _txFunction.getThread().setYield(false);
    _rxFunction.getThread().setYield(false);
}

QueueConnector::~QueueConnector()
{
    stopThreads();
}

// Used by the destructor instead of the virtual stop methods. Both threads must end here, since
// _mutex is declared last and is therefore destroyed first.
void QueueConnector::stopThreads()
{
    _rxFunction.stop();
    {
        Poco::Mutex::ScopedLock lock(_mutex);
        _asyncTx = false;
    }
    _txFunction.stop();
}

void QueueConnector::send(Packet::Ptr packet)
{
    bool asyncTx;
    {
        Poco::Mutex::ScopedLock lock(_mutex);
        // Copied under the lock and used after its release, so a slow txImpl on the caller's
        // thread does not block notifyRx or other senders.
        asyncTx = _asyncTx;
    }
    try
    {
        if (asyncTx)
        {
            // Check and push share one lock: once stopTxThread has cleared the flag, send adds
            // nothing more to the queue.
            Poco::Mutex::ScopedLock lock(_mutex);
            // Switched off in between: the packet is dropped.
            if (_asyncTx)
                enqueue(_txQueue, packet, PacketNotification::DIRECTION_TX);
        }
        else
        {
            txImpl(packet);
        }
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("send failed: %s", e.displayText()));
        throw;
    }
}

Packet::Ptr QueueConnector::receive()
{
    for (;;)
    {
        // Reads _rxQueue, which notifyRx does not fill; derived classes reach it through
        // rxQueue(). An empty result only starts the next 1000 ms step.
        Packet::Ptr packet = popPacket(_rxQueue, RECEIVE_STEP_MS, false);
        if (packet)
            return packet;
    }
}

Packet::Ptr QueueConnector::receive(int timeoutMs)
{
    return popPacket(_rxQueue, timeoutMs, true);
}

void QueueConnector::clearRxQueue()
{
    _rxQueue.clear();
}

void QueueConnector::clearTxQueue()
{
    _txQueue.clear();
}

void QueueConnector::notifyRx(Packet::Ptr packet)
{
    if (!packet)
        return;
    {
        // Held over the whole loop so that a scoped queue cannot unregister and be destroyed while
        // it is being written.
        Poco::Mutex::ScopedLock lock(_mutex);
        for (PacketQueue* queue : _scopedQueues)
            enqueue(*queue, packet, PacketNotification::DIRECTION_RX);
    }
    // Runs after the lock is released, so a handler does not hold up senders. A scoped queue's
    // reader may already have the packet by then.
    Connector::notifyRx(packet);
}

void QueueConnector::closeImpl()
{
    stopRxThread();
    stopTxThread();
}

void QueueConnector::startTxThread(int waitIntervalMs)
{
    {
        Poco::Mutex::ScopedLock lock(_mutex);
        // Set before the thread starts: a send in between is queued and waits for the first pass.
        _asyncTx = true;
    }
    _txFunction.start(waitIntervalMs);
}

void QueueConnector::stopTxThread()
{
    {
        Poco::Mutex::ScopedLock lock(_mutex);
        // Cleared first, so new sends bypass the queue. The lock must be released before stop,
        // because a failing txThread takes it too.
        _asyncTx = false;
    }
    _txFunction.stop();
}

void QueueConnector::startRxThread(int waitIntervalMs)
{
    _rxFunction.start(waitIntervalMs);
}

void QueueConnector::stopRxThread()
{
    _rxFunction.stop();
}

void QueueConnector::txImpl(Packet::Ptr)
{
    logger().warning("txImpl default implementation, packet not sent");
}

void QueueConnector::rxImpl()
{
    logger().warning("rxImpl default implementation, packet not received");
    // With the yield switched off, this pause alone keeps the thread from logging the warning
    // without a break.
    Poco::Thread::sleep(1000);
}

Packet::Ptr QueueConnector::popPacket(PacketQueue& queue, int timeoutMs, bool throwOnTimeout)
{
    // The timeout case is a missing item, not a missing packet: an event item returns its empty
    // packet pointer without a throw.
    PacketNotification::Ptr item = queue.waitAndPop(timeoutMs);
    if (item)
        return item->getPacket();
    if (throwOnTimeout)
        throw Poco::TimeoutException();
    return Packet::Ptr();
}

void QueueConnector::enqueue(PacketQueue& queue, const Packet::Ptr& packet, int direction)
{
    // Size check and push lock the queue separately; the callers here hold _mutex, so two of them
    // cannot both take the last place. With 254 waiting the packet is added, with 255 it is
    // dropped silently.
    if (queue.size() < static_cast<std::size_t>(_maxQueueSize))
        queue.push(std::make_shared<PacketNotification>(packet, direction));
}

void QueueConnector::txThread()
{
    // One failed packet must not end the thread: while asynchronous sending
    // is on, every later send would queue into nothing.
    try
    {
        // The wait is bounded so that an idle pass returns after at most about 1000 ms and a stop
        // request can take effect.
        Packet::Ptr packet = popPacket(_txQueue, TX_POP_WAIT_MS, false);
        if (packet)
            txImpl(packet);
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("txImpl (thread) failed: %s", e.displayText()));
    }
    catch (std::exception& e)
    {
        logger().error(Poco::format("txImpl (thread) failed with std::exception: %s", std::string(e.what())));
    }
    catch (...)
    {
        // The thread ends; later sends go out synchronously again.
        {
            Poco::Mutex::ScopedLock lock(_mutex);
            _asyncTx = false;
        }
        logger().error("txImpl (thread) failed with unhandled exception, transmitting synchronously");
        throw;
    }
}

} // namespace connector
} // namespace lumora
