/*
 * Records what a connector signals and lets a test wait for it. The constructor connects one slot
 * to each of five signals; a slot adds the arguments to the list for its signal and a line to the
 * common trace, then wakes the waiting threads. The getters return copies taken under the same
 * lock, and the wait functions check their condition again after each new entry.
 */
#include "support/SignalRecorder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lumora {
namespace test {

using connector::Packet;

// The slots share ownership of this record, so it stays valid for a slot that is still running
// when the recorder goes.
struct SignalRecorder::Record
{
    // Recursive, because waitUntil() holds it while the predicate calls getters that lock it
    // again.
    mutable std::recursive_mutex mutex;
    // The plain std::condition_variable works only with std::mutex.
    mutable std::condition_variable_any changed;
    std::vector<unsigned long> events;
    std::vector<std::pair<Packet::Ptr, int>> packets;
    std::vector<Packet::Ptr> rx;
    std::vector<Packet::Ptr> tx;
    std::vector<std::pair<int, int>> notifications;
    // Keeps the order across different signals, which the separate lists cannot show, as in "event
    // 5", "rx", "notification 2 1".
    std::vector<std::string> trace;

    // Runs f under the lock, so a reader sees the list entry and its trace line together or not at
    // all.
    template <typename F>
    void change(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        f();
        changed.notify_all();
    }
};

SignalRecorder::SignalRecorder(connector::Connector& connector) :
    _record(std::make_shared<Record>())
{
    std::shared_ptr<Record> r = _record;
    // The record is captured by value, since the slot outlives the constructor; the inner lambda
    // may use references, as it has finished when change() returns.
    _connections.emplace_back(connector.getEventSignal().connect([r](unsigned long event) {
        r->change([&] {
            r->events.push_back(event);
            r->trace.push_back("event " + std::to_string(event));
        });
    }));
    _connections.emplace_back(connector.getPacketSignal().connect([r](Packet::Ptr packet, int direction) {
        r->change([&] {
            r->packets.emplace_back(packet, direction);
            r->trace.push_back("packet " + std::to_string(direction));
        });
    }));
    _connections.emplace_back(connector.getRxPacketSignal().connect([r](Packet::Ptr packet) {
        r->change([&] {
            r->rx.push_back(packet);
            r->trace.push_back("rx");
        });
    }));
    _connections.emplace_back(connector.getTxPacketSignal().connect([r](Packet::Ptr packet) {
        r->change([&] {
            r->tx.push_back(packet);
            r->trace.push_back("tx");
        });
    }));
    _connections.emplace_back(connector.getNotificationSignal().connect([r](int now, int was) {
        r->change([&] {
            r->notifications.emplace_back(now, was);
            r->trace.push_back("notification " + std::to_string(now) + " " + std::to_string(was));
        });
    }));
}

SignalRecorder::~SignalRecorder() = default;

std::vector<unsigned long> SignalRecorder::events() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->events;
}

std::vector<std::pair<Packet::Ptr, int>> SignalRecorder::packets() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->packets;
}

std::vector<Packet::Ptr> SignalRecorder::rxPackets() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->rx;
}

std::vector<Packet::Ptr> SignalRecorder::txPackets() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->tx;
}

std::vector<std::pair<int, int>> SignalRecorder::notifications() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->notifications;
}

std::vector<std::string> SignalRecorder::trace() const
{
    std::lock_guard<std::recursive_mutex> lock(_record->mutex);
    return _record->trace;
}

// Returns at once if the predicate already holds, and false if it still fails when the time is up.
// A predicate must not wait itself: waiting gives up only one level of the lock, so the slots
// would stay blocked.
bool SignalRecorder::waitUntil(const std::function<bool(const SignalRecorder&)>& predicate, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(_record->mutex);
    return _record->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return predicate(*this); });
}

// An event recorded before the call counts too; to wait for a repetition, use waitForEventCount().
bool SignalRecorder::waitForEvent(unsigned long event, int timeoutMs) const
{
    return waitUntil([event](const SignalRecorder& recorder) {
        auto events = recorder.events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }, timeoutMs);
}

// Counts events of any value since the recorder was made, not since this call.
bool SignalRecorder::waitForEventCount(std::size_t count, int timeoutMs) const
{
    return waitUntil([count](const SignalRecorder& recorder) { return recorder.events().size() >= count; }, timeoutMs);
}

} // namespace test
} // namespace lumora
