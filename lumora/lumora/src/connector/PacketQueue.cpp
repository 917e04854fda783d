/*
 * Passes shared items from producers to consumers through a deque under one mutex, with a
 * condition variable that push signals and waitAndPop sleeps on. Items leave in the order they
 * came. Results of empty and size are snapshots that another thread may outdate at once.
 */
#include "connector/PacketQueue.h"

#include <chrono>

namespace lumora {
namespace connector {

PacketQueue::PacketQueue() = default;

PacketQueue::~PacketQueue() = default;

void PacketQueue::push(const PacketNotification::Ptr& item)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _items.push_back(item);
    _condition.notify_one();
}

bool PacketQueue::empty() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _items.empty();
}

std::size_t PacketQueue::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _items.size();
}

PacketNotification::Ptr PacketQueue::front() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _items.front();
}

void PacketQueue::pop()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _items.pop_front();
}

void PacketQueue::clear()
{
    // Declared before the inner block, so it is destroyed after the lock is gone; a packet's
    // destructor then cannot hold up other users of the queue.
    std::deque<PacketNotification::Ptr> released;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        released.swap(_items);
    }
    // The items (and the packets they hold) are released outside the lock.
}

PacketNotification::Ptr PacketQueue::waitAndPop(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (_items.empty() && timeoutMs > 0)
    {
        // The predicate keeps a spurious wake-up from ending the wait early.
        _condition.wait_for(lock, std::chrono::milliseconds(timeoutMs),
            [this] { return !_items.empty(); });
    }
    if (_items.empty())
        return PacketNotification::Ptr();
    // Still under the lock taken above, so two consumers cannot take the same item.
    PacketNotification::Ptr item = _items.front();
    _items.pop_front();
    return item;
}

} // namespace connector
} // namespace lumora
