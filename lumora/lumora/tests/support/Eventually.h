#ifndef Lumora_Tests_Eventually_INCLUDED
#define Lumora_Tests_Eventually_INCLUDED

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumora {
namespace test {

/// How long the waits below give a condition by default: long enough for a
/// loaded machine, and still bounded.
const int EVENTUALLY_WAIT_MS = 10000;

/// Waits (bounded) until predicate holds, polling every millisecond. True
/// when it held before the timeout.
template <typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = EVENTUALLY_WAIT_MS)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A one-shot gate that a thread can block on (bounded) until another opens it.
class Gate
{
public:
    /// Opens the gate for good and wakes every waiter.
    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

    /// Waits until the gate is open; false when the timeout passed first.
    bool wait(int timeoutMs = EVENTUALLY_WAIT_MS)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

} // namespace test
} // namespace lumora

#endif
