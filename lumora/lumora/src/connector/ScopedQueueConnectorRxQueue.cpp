/*
 * Registers a private queue with the owner for the lifetime of this object, so the owner's
 * notifyRx fills it while receive drains it. Sending goes straight to the owner.
 */
#include "connector/ScopedQueueConnectorRxQueue.h"

#include "connector/QueueConnector.h"

#include <algorithm>

namespace lumora {
namespace connector {

namespace {

const int RECEIVE_STEP_MS = 1000;

} // namespace

ScopedQueueConnectorRxQueue::ScopedQueueConnectorRxQueue(QueueConnector& owner) :
    _owner(owner)
{
    Poco::Mutex::ScopedLock lock(_owner._mutex);
    // Done in the body, when _queue is already constructed, since the owner may write to it as
    // soon as the lock is released.
    _owner._scopedQueues.push_back(&_queue);
}

ScopedQueueConnectorRxQueue::~ScopedQueueConnectorRxQueue()
{
    // Waits for a running notifyRx loop; _queue is destroyed only after its pointer has left the
    // list.
    Poco::Mutex::ScopedLock lock(_owner._mutex);
    auto& queues = _owner._scopedQueues;
    auto it = std::find(queues.begin(), queues.end(), &_queue);
    if (it != queues.end())
        queues.erase(it);
}

void ScopedQueueConnectorRxQueue::send(Packet::Ptr packet)
{
    _owner.send(packet);
}

Packet::Ptr ScopedQueueConnectorRxQueue::receive()
{
    for (;;)
    {
        Packet::Ptr packet = QueueConnector::popPacket(_queue, RECEIVE_STEP_MS, false);
        if (packet)
            return packet;
    }
}

Packet::Ptr ScopedQueueConnectorRxQueue::receive(int timeoutMs)
{
    return QueueConnector::popPacket(_queue, timeoutMs, true);
}

} // namespace connector
} // namespace lumora
