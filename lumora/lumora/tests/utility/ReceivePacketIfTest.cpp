/*
 * Checks receivePacketIf, which takes packets from a receive queue until a predicate accepts one
 * or the time is up. Each test injects packets through a test port, in the order the queue should
 * deliver them, and then looks at what comes out.
 */
#include "access/core/KnxPacket.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "support/TestKnxPort.h"
#include "utility/ReceivePacketIf.h"

#include <gtest/gtest.h>

namespace lumora {
namespace utility {
namespace {

using test::Bytes;

TEST(ReceivePacketIfTest, skipsPacketsUntilOneIsAccepted)
{
    test::TestKnxPort port;
    connector::ScopedQueueConnectorRxQueue queue(port);
    port.inject({0x29, 0x01});
    port.inject({0x2E, 0x02});
    port.inject({0x29, 0x03});
    auto packet = receivePacketIf(queue, 2000, [](const connector::Packet::Ptr& p) { return p->getBuffer()[0] == 0x2E; });
    EXPECT_EQ((Bytes{0x2E, 0x02}), packet->getBuffer());
    // The rejected first packet is consumed, not put back, and nothing behind the accepted one is
    // touched.
    EXPECT_EQ((Bytes{0x29, 0x03}), queue.receive(2000)->getBuffer());
}

TEST(ReceivePacketIfTest, throwingPredicateEndsOnlyThatAttempt)
{
    test::TestKnxPort port;
    connector::ScopedQueueConnectorRxQueue queue(port);
    port.inject({0x29, 0x01});
    port.inject({0x29, 0x02});
    int calls = 0;
    auto packet = receivePacketIf(queue, 2000, [&calls](const connector::Packet::Ptr&) {
        // The packet being examined is lost with the exception, which does not reach the caller;
        // the search goes on with the next one.
        if (++calls == 1)
            throw Poco::Exception("bad packet");
        return true;
    });
    EXPECT_EQ((Bytes{0x29, 0x02}), packet->getBuffer());
}

TEST(ReceivePacketIfTest, timesOutWithoutMessage)
{
    test::TestKnxPort port;
    connector::ScopedQueueConnectorRxQueue queue(port);
    port.inject({0x29, 0x01});
    try
    {
        // A packet is waiting but gets rejected, so this covers running out of time after a
        // rejection, not just an empty queue.
        receivePacketIf(queue, 50, [](const connector::Packet::Ptr&) { return false; });
        FAIL() << "no exception";
    }
    catch (const Poco::TimeoutException& e)
    {
        EXPECT_EQ(0, e.code());
        EXPECT_EQ("", e.message());
    }
}

} // namespace
} // namespace utility
} // namespace lumora
