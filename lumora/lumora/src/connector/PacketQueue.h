#ifndef Lumora_Connector_PacketQueue_INCLUDED
#define Lumora_Connector_PacketQueue_INCLUDED

#include "connector/PacketNotification.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace lumora {
namespace connector {

/// Thread-safe first-in first-out queue of PacketNotification items with a
/// timed pop; the way connectors hand packets to their worker threads.
///
/// Any number of producers (push) and consumers (waitAndPop) on any thread;
/// every operation takes the queue's own mutex. A consumer that uses front
/// and pop as two steps must be the only consumer of the queue. The queue
/// has no capacity limit (QueueConnector bounds its queues).
class PacketQueue
{
public:
    PacketQueue();
    ~PacketQueue();

    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    /// Appends and wakes one waiter.
    void push(const PacketNotification::Ptr& item);
    bool empty() const;
    std::size_t size() const;
    /// The oldest item; the queue must not be empty.
    PacketNotification::Ptr front() const;
    /// Removes the oldest item; the queue must not be empty.
    void pop();
    /// Removes and releases every item.
    void clear();
    /// The oldest item, removed. When the queue is empty, waits up to
    /// timeoutMs for a push (not at all for 0 or less) and returns an empty
    /// pointer when nothing came.
    PacketNotification::Ptr waitAndPop(int timeoutMs);

private:
    std::deque<PacketNotification::Ptr> _items;
    mutable std::mutex _mutex;
    std::condition_variable _condition;
};

} // namespace connector
} // namespace lumora

#endif
