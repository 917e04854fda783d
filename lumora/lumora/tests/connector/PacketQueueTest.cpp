/*
 * Checks the queue that carries events and packets as notifications from one thread to another.
 * Items leave in push order, whether taken with front and pop or with waitAndPop, which yields a
 * null pointer when nothing arrives in time. The queue shares ownership of what it holds until an
 * item is popped or the queue is cleared.
 */
#include "connector/PacketQueue.h"

#include <gtest/gtest.h>

#include <thread>

using lumora::connector::Packet;
using lumora::connector::PacketNotification;
using lumora::connector::PacketQueue;

TEST(PacketQueueTest, itemsComeOutInPushOrder)
{
    PacketQueue queue;
    auto packet = std::make_shared<Packet>(1);
    queue.push(std::make_shared<PacketNotification>(4ul));
    queue.push(std::make_shared<PacketNotification>(packet, PacketNotification::DIRECTION_TX));
    queue.push(std::make_shared<PacketNotification>(2ul));
    ASSERT_EQ(3u, queue.size());

    // front leaves the item in place, so pop must follow; waitAndPop does both in one call.
    auto first = queue.front();
    queue.pop();
    EXPECT_TRUE(first->isEvent());
    EXPECT_EQ(4ul, first->getEvent());
    auto second = queue.waitAndPop(0);
    EXPECT_FALSE(second->isEvent());
    EXPECT_EQ(packet, second->getPacket());
    EXPECT_EQ(1, second->getDirection());
    // A packet item reports event 0, so isEvent has to tell the kinds apart.
    EXPECT_EQ(0ul, second->getEvent());
    EXPECT_EQ(2ul, queue.waitAndPop(0)->getEvent());
    EXPECT_TRUE(queue.empty());
}

TEST(PacketQueueTest, nonPositiveTimeoutReturnsAtOnceWhenEmpty)
{
    PacketQueue queue;
    EXPECT_FALSE(queue.waitAndPop(0));
    EXPECT_FALSE(queue.waitAndPop(-5));
}

TEST(PacketQueueTest, waitAndPopReturnsAnItemPushedDuringTheWait)
{
    PacketQueue queue;
    std::thread producer([&queue] { queue.push(std::make_shared<PacketNotification>(7ul)); });
    // Generous bound: the wait ends at the push, not at the timeout.
    PacketNotification::Ptr item = queue.waitAndPop(10000);
    producer.join();
    ASSERT_TRUE(item);
    EXPECT_EQ(7ul, item->getEvent());
}

TEST(PacketQueueTest, clearReleasesEveryItem)
{
    PacketQueue queue;
    auto packet = std::make_shared<Packet>(1);
    queue.push(std::make_shared<PacketNotification>(packet, PacketNotification::DIRECTION_RX));
    // One reference is held here, one by the queued notification.
    EXPECT_EQ(2, packet.use_count());
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(1, packet.use_count());
}
