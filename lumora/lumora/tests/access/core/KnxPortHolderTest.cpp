#include "access/core/KnxPortHolder.h"

#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using lumora::access::KnxPortHolder;
using lumora::test::TestKnxPort;

/// Counts the events that reach the holder (its packets travel the same way;
/// the main window's test follows a telegram to the single-port pages).
struct Counting
{
    explicit Counting(KnxPortHolder& holder)
    {
        holder.eventSignal().connect([this](unsigned long) { ++events; });
    }
    std::atomic<int> events{0};
};

bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}

TEST(KnxPortHolderTest, thePortInUseFeedsTheHolderUntilAnotherTakesItsPlace)
{
    KnxPortHolder holder;
    Counting counting(holder);
    auto first = std::make_shared<TestKnxPort>();
    auto second = std::make_shared<TestKnxPort>();
    holder.setPort(first);
    EXPECT_EQ(first, holder.getPort());
    // The port's own receivers come after the holder's: once they saw an
    // event, the holder has seen it too. Opening raises a burst of events, so
    // the holder may already be one ahead while the burst is still running.
    std::atomic<int> seen{0};
    first->getEventSignal().connect([&](unsigned long) { ++seen; });
    first->open();
    EXPECT_TRUE(eventually([&] { return seen.load() >= 2 && seen.load() == counting.events.load(); }))
        << "opening and opened reach the holder: port saw " << seen.load() << ", holder " << counting.events.load();

    holder.setPort(second);
    EXPECT_TRUE(first->isOpen()) << "the previous port is released, not closed";
    const int before = counting.events.load();
    const int seenBefore = seen.load();
    first->close();
    ASSERT_TRUE(eventually([&] { return seen.load() >= seenBefore + 2; }));
    EXPECT_EQ(before, counting.events.load()) << "the previous port no longer feeds the holder";

    second->open();
    EXPECT_TRUE(eventually([&] { return counting.events.load() >= before + 2; }));
    holder.setPort(nullptr);
    EXPECT_FALSE(holder.getPort());
    holder.releasePort();  // nothing in use: nothing to close
    EXPECT_TRUE(second->isOpen());
    second->close();
}

TEST(KnxPortHolderTest, releasePortClosesThePortInUse)
{
    KnxPortHolder holder;
    auto port = std::make_shared<TestKnxPort>();
    port->open();
    holder.setPort(port);
    holder.setCloseHandler([] { return false; });
    holder.releasePort();
    EXPECT_TRUE(port->isOpen()) << "the close handler refused";
    holder.setCloseHandler(nullptr);
    holder.releasePort();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(holder.getPort());
}

} // namespace
