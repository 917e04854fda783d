/*
 * Tests how SlotGuard ties signal slots to the life of their owner: close waits for a slot running
 * on another thread, stops later calls, and does not wait for a slot on its own thread. Slots are
 * connected through the guard, raised by a plain signal and observed through what they write.
 * Promises and futures set the order of events between the threads.
 */
#include "connector/SlotGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace lumora {
namespace connector {
namespace {

using Signal = boost::signals2::signal<void(int)>;
using namespace std::chrono_literals;

TEST(SlotGuardTest, closeWaitsForASlotRunningOnAnotherThread)
{
    Signal signal;
    SlotGuard guard;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    boost::signals2::scoped_connection connection = guard.connect(signal, [&](int) {
        entered.set_value();
        // Holds the slot inside its call until the test releases it, for five seconds at most.
        released.wait_for(5s);
        finished = true;
    });

    std::thread notifier([&] { signal(1); });
    ASSERT_EQ(std::future_status::ready, entered.get_future().wait_for(5s));
    std::future<void> closed = std::async(std::launch::async, [&] { guard.close(); });
    // An absence check: a call that still waits shows only as time passing.
    EXPECT_EQ(std::future_status::timeout, closed.wait_for(50ms)) << "close returned under a running slot";
    release.set_value();
    ASSERT_EQ(std::future_status::ready, closed.wait_for(5s));
    // The flag is the slot's last step, so it must be set once close has returned.
    EXPECT_TRUE(finished);
    notifier.join();
}

TEST(SlotGuardTest, aClosedGuardsSlotsAreNotCalled)
{
    Signal signal;
    int calls = 0;
    SlotGuard guard;
    boost::signals2::scoped_connection before = guard.connect(signal, [&](int value) { calls += value; });
    signal(1);
    guard.close();
    signal(10);
    boost::signals2::scoped_connection after = guard.connect(signal, [&](int value) { calls += value; });
    signal(100);
    // The values tell the calls apart: 11 would mean a call got through after close, 101 that a
    // slot connected to the closed guard ran.
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(after.connected());
}

TEST(SlotGuardTest, aSlotThatClosesItsOwnGuardDoesNotWaitForItself)
{
    Signal signal;
    auto guard = std::make_unique<SlotGuard>();
    // The reset destroys the guard on the thread that is still inside its slot, where waiting for
    // the slot to end would never finish.
    boost::signals2::scoped_connection connection = guard->connect(signal, [&](int) { guard.reset(); });
    std::future<void> raised = std::async(std::launch::async, [&] { signal(1); });
    ASSERT_EQ(std::future_status::ready, raised.wait_for(5s)) << "a slot destroying its owner deadlocked";
    EXPECT_EQ(nullptr, guard);
}

} // namespace
} // namespace connector
} // namespace lumora
