/*
 * Checks a LinkLayerAdapterConnector placed on top of a test port, in both directions. Injected
 * frames come up through the adapter's filter into a queue, and sent packets go down to the port
 * and are reported by the adapter's Tx signal. Events and reports may arrive on another thread, so
 * the tests collect them under a mutex and wait with a time limit. Queues and signal handlers are
 * attached before the frame that they are to observe.
 */
#include "kernel/ll/LinkLayerAdapterConnector.h"

#include "access/core/KnxPacket.h"
#include "access/core/PortKeys.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "support/CemiTelegrams.h"
#include "support/TestKnxPort.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace lumora {
namespace kernel {
namespace {

using test::Bytes;
namespace cemi = test::cemi;

// An upper limit: a wait ends as soon as its condition holds, so a passing test does not use it
// up.
const int WAIT_MS = 5000;

/// Collects a connector's events (raised on its notification worker).
class EventLog
{
public:
    explicit EventLog(connector::Connector& connector) :
        _connection(connector.getEventSignal().connect([this](unsigned long event) { add(event); }))
    {
    }

    /// The first count events, or fewer after the bounded wait.
    std::vector<unsigned long> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate is tested before sleeping too, so events that came before this call count,
        // and a spurious wake-up does not end the wait.
        _changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [&] { return _events.size() >= count; });
        return _events;
    }

private:
    void add(unsigned long event)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(event);
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<unsigned long> _events;
    // Declared last, so it is connected when the mutex and the list already exist, and
    // disconnected before they are destroyed.
    boost::signals2::scoped_connection _connection;
};

class LinkLayerAdapterConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port->enableNotification(true);
        adapter.reset(new LinkLayerAdapterConnector(*port));
        adapter->enableNotification(true);
    }

    void TearDown() override
    {
        // The adapter was handed *port and not the shared_ptr, so it is destroyed while the port
        // is surely alive.
        adapter.reset();
    }

    std::shared_ptr<test::TestKnxPort> port = std::make_shared<test::TestKnxPort>();
    std::unique_ptr<LinkLayerAdapterConnector> adapter;
};

TEST_F(LinkLayerAdapterConnectorTest, raisesTelegramReceivedPerAcceptedPacketAndPassesOtherEvents)
{
    EventLog events(*adapter);
    connector::ScopedQueueConnectorRxQueue queue(*adapter);
    const Bytes telegram = cemi::groupWrite(0x1105, 0x0901, 1);
    port->inject(telegram);
    EXPECT_EQ(telegram, queue.receive(WAIT_MS)->getBuffer());
    // The expected log is 9 for the injected packet, then 6. The port's own telegram event raised
    // here must leave no entry, or telegrams would be announced twice.
    port->notifyEvent(LinkLayerAdapterConnector::EVENT_TELEGRAM_RECEIVED);
    port->notifyEvent(6);
    EXPECT_EQ((std::vector<unsigned long>{9, 6}), events.waitFor(2));
}

TEST_F(LinkLayerAdapterConnectorTest, rfPortFiltersForeignTelegrams)
{
    // Set after SetUp() has built the adapter, so the filter must not rely on values read in its
    // constructor.
    port->setProperty(keys::KNX_MEDIA_TYPES, 0x10);
    port->setProperty(keys::KNX_RF_DOMAIN_ADDRESS, std::vector<unsigned char>{1, 2, 3, 4, 5, 6});
    port->setProperty(keys::KNX_INDIVIDUAL_ADDRESS, 0x1101u);
    connector::ScopedQueueConnectorRxQueue queue(*adapter);
    // Dropped because 0x1102 is not the port's address 0x1101. Neither frame has an RF information
    // block, so the domain plays no part.
    const Bytes toOther = cemi::lData(cemi::L_DATA_IND, 0x1105, 0x1102, false, cemi::apdu(0x00, 0x3D5, {0, 1, 0x10, 1}));
    const Bytes toGroup = cemi::lData(cemi::L_DATA_IND, 0x1105, 0x0901, true, cemi::apdu(0x00, 0x081));
    port->inject(toOther);
    port->inject(toGroup);
    // The foreign telegram went in first; had it passed, it would be the first one received here.
    EXPECT_EQ(toGroup, queue.receive(WAIT_MS)->getBuffer());
}

TEST_F(LinkLayerAdapterConnectorTest, sendGoesToThePortAndIsReportedAsSent)
{
    connector::Packet::Ptr reported;
    std::mutex mutex;
    std::condition_variable changed;
    boost::signals2::scoped_connection connection = adapter->getTxPacketSignal().connect([&](connector::Packet::Ptr p) {
        std::lock_guard<std::mutex> lock(mutex);
        reported = p;
        changed.notify_all();
    });
    const Bytes telegram = cemi::groupWrite(0, 0x0901, 1);
    adapter->send(std::make_shared<access::KnxPacket>(telegram));
    // Checked without waiting: the frame is at the port when send() returns. The report, in
    // contrast, may come later.
    EXPECT_EQ(std::vector<Bytes>{telegram}, port->sentFrames());
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [&] { return reported != nullptr; }));
    EXPECT_EQ(telegram, reported->getBuffer());
}

TEST_F(LinkLayerAdapterConnectorTest, describesItselfAsThePort)
{
    EXPECT_EQ(port->getDescription(), adapter->getDescription());
}

} // namespace
} // namespace kernel
} // namespace lumora
