/*
 * Tests how connector notifications travel from the notifying thread through a queue to a worker
 * that emits the signals. A recorder connected to the connector notes each emission in order, and
 * the tests compare that trace with what was queued. Where a backlog is needed, a slot holds the
 * worker on one special event while further events pile up behind it. Notification has to be
 * enabled before anything is queued, since a disabled asynchronous handler drops what it is given;
 * the last test shows that the synchronous handler differs.
 */
#include "connector/AsyncConnectorNotificationHandler.h"
#include "connector/Connector.h"
#include "connector/ConnectorNotificationHandler.h"
#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using lumora::connector::AsyncConnectorNotificationHandler;
using lumora::connector::Connector;
using lumora::connector::ConnectorNotificationHandler;
using lumora::connector::Packet;
using lumora::test::LogCapture;
using lumora::test::SignalRecorder;

namespace {

// Upper bound for waits that normally end much sooner; reaching it means failure, not pacing.
const int WAIT_MS = 10000;
const char* const LOGGER = "lumora.connector.ConnectorNotificationHandler";
// Lies outside the numbers the tests queue, the highest being 59, so no ordinary event can hold
// the worker.
const unsigned long BLOCKING_EVENT = 1000;

/// A connector with the asynchronous handler whose first slot on the event
/// signal can hold the worker on BLOCKING_EVENT, so that a backlog builds up.
class HeldConnector
{
public:
    HeldConnector()
    {
        // Slots run in the order they were connected. Connecting here puts this one ahead of any
        // recorder, so the blocking event is recorded only after release().
        _connection = connector.getEventSignal().connect([this](unsigned long event) {
            if (event != BLOCKING_EVENT)
                return;
            std::unique_lock<std::mutex> lock(_mutex);
            _held = true;
            _changed.notify_all();
            // Waiting gives up the mutex, which lets hold() and release() take it. The time limit
            // keeps a failed test from blocking the worker for good, and since _released is never
            // reset, a later blocking event would pass straight through.
            _changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return _released; });
        });
    }

    /// Queues the blocking event and waits until the worker holds on it.
    void hold()
    {
        // Needs notification to be enabled already; otherwise the event is dropped and the wait
        // below runs into its limit.
        connector.notifyEvent(BLOCKING_EVENT);
        std::unique_lock<std::mutex> lock(_mutex);
        ASSERT_TRUE(_changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return _held; }));
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

    // The cast to a reference throws std::bad_cast if the connector has been given a handler of
    // another kind.
    AsyncConnectorNotificationHandler& handler()
    {
        return dynamic_cast<AsyncConnectorNotificationHandler&>(connector.getNotificationHandler());
    }

    Connector connector;

private:
    boost::signals2::scoped_connection _connection;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
};

} // namespace

TEST(AsyncConnectorNotificationHandlerTest, connectorCreatesADisabledAsynchronousHandler)
{
    Connector connector;
    EXPECT_NE(nullptr, dynamic_cast<AsyncConnectorNotificationHandler*>(&connector.getNotificationHandler()));
    EXPECT_FALSE(connector.isNotificationEnabled());
}

TEST(AsyncConnectorNotificationHandlerTest, disabledHandlerDropsEverything)
{
    Connector connector;
    SignalRecorder recorder(connector);
    connector.notifyEvent(7);
    connector.notifyRx(std::make_shared<Packet>(1));
    connector.notifyTx(std::make_shared<Packet>(1));
    auto& handler = dynamic_cast<AsyncConnectorNotificationHandler&>(connector.getNotificationHandler());
    // An empty queue shows that the three items were dropped on arrival and not kept for later.
    EXPECT_EQ(0u, handler.getQueueSize());
    connector.enableNotification(true);
    connector.notifyEvent(8);
    ASSERT_TRUE(recorder.waitForEvent(8, WAIT_MS));
    // Event 7 would stand ahead of 8 here if enabling had brought it back.
    EXPECT_EQ((std::vector<unsigned long>{8}), recorder.events());
    connector.disableNotification();
}

TEST(AsyncConnectorNotificationHandlerTest, packetsFromTwoThreadsArriveOneAtATimeAndPaired)
{
    Connector connector;
    std::atomic<int> inSlot{0};
    std::atomic<bool> overlapped{false};
    boost::signals2::scoped_connection guard = connector.getPacketSignal().connect([&](Packet::Ptr, int) {
        // A count above 1 means that a second delivery entered the slot before the first had left
        // it; the yield below gives such an overlap more chance to happen.
        if (++inSlot > 1)
            overlapped = true;
        std::this_thread::yield();
        --inSlot;
    });
    SignalRecorder recorder(connector);
    connector.enableNotification(true);
    const int perThread = 200;
    auto report = [&](bool rx) {
        for (int i = 0; i < perThread; ++i)
        {
            auto packet = std::make_shared<Packet>(1);
            if (rx)
                connector.notifyRx(packet);
            else
                connector.notifyTx(packet);
        }
    };
    // Two threads notify at once, so the order between rx and tx packets is open; only the pairing
    // within an item is fixed.
    std::thread receiver(report, true);
    std::thread sender(report, false);
    receiver.join();
    sender.join();
    ASSERT_TRUE(recorder.waitUntil([&](const SignalRecorder& r) { return r.packets().size() == 2 * perThread; }, WAIT_MS));
    // The wait above counts the packet signal, which comes first in each pair. Disabling drains
    // the queue and stops the worker, so the final rx or tx entry is in the trace before it is
    // read.
    connector.disableNotification();

    std::vector<std::string> trace = recorder.trace();
    // Queue-level reports may come between items, never inside a pair.
    trace.erase(std::remove_if(trace.begin(), trace.end(),
        [](const std::string& line) { return line.compare(0, 12, "notification") == 0; }), trace.end());
    // Two threads with 200 packets each make 400 items, and each item leaves two entries: 800 in
    // all.
    ASSERT_EQ(4u * perThread, trace.size());
    for (std::size_t i = 0; i < trace.size(); i += 2)
    {
        // Direction 0 on the packet signal belongs with the rx signal, 1 with tx.
        const bool rx = trace[i] == "packet 0";
        EXPECT_TRUE(rx || trace[i] == "packet 1") << trace[i];
        EXPECT_EQ(rx ? "rx" : "tx", trace[i + 1]);
    }
    EXPECT_FALSE(overlapped.load());
}

TEST(AsyncConnectorNotificationHandlerTest, backlogIsReportedAtMultiplesOfTheBatchSize)
{
    LogCapture log(LOGGER);
    HeldConnector held;
    SignalRecorder recorder(held.connector);
    held.connector.enableNotification(true);
    // From here the worker is stuck in the slot, so all 60 events are queued before the first of
    // them is taken.
    held.hold();
    for (unsigned long i = 0; i < 60; ++i)
        held.connector.notifyEvent(i);
    held.release();
    ASSERT_TRUE(recorder.waitUntil([](const SignalRecorder& r) { return r.notifications().size() == 4; }, WAIT_MS));
    held.connector.disableNotification();

    // Each pair is the size now and the size last reported. Taking event 9 leaves 50, taking event
    // 34 leaves 25 and taking event 59 leaves 0. The second {0, 25} is the separate report of an
    // empty queue, which still names 25 as the earlier size.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{50, 0}, {25, 50}, {0, 25}, {0, 25}}), recorder.notifications());
    std::vector<unsigned long> expected{BLOCKING_EVENT};
    for (unsigned long i = 0; i < 60; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, recorder.events());
    // The first report comes just before the 10th item is taken: 50 left.
    const std::vector<std::string> trace = recorder.trace();
    auto first = std::find(trace.begin(), trace.end(), "notification 50 0");
    ASSERT_NE(trace.end(), first);
    EXPECT_EQ("event 9", *(first + 1));
    EXPECT_EQ(1u, log.count("Queue Signal now 50 was 0"));
    EXPECT_EQ(1u, log.count("Queue Signal now 0 was 25"));
    EXPECT_EQ(1u, log.count("Queue Empty was 25"));
    // A backlog is logged as a warning, an emptied queue merely as information.
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("Queue Signal now 25 was 50"));
    EXPECT_EQ(Poco::Message::PRIO_INFORMATION, log.priorityOf("Queue Empty was 25"));
}

TEST(AsyncConnectorNotificationHandlerTest, twentySixQueuedItemsReportTwentyFiveOnTheFirst)
{
    HeldConnector held;
    SignalRecorder recorder(held.connector);
    held.connector.enableNotification(true);
    held.hold();
    // Taking the first of 26 leaves exactly 25, so the report is due before event 0 is delivered.
    for (unsigned long i = 0; i < 26; ++i)
        held.connector.notifyEvent(i);
    held.release();
    ASSERT_TRUE(recorder.waitForEvent(25, WAIT_MS));
    held.connector.disableNotification();
    const std::vector<std::string> trace = recorder.trace();
    // Guards the three index accesses below.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ("event 1000", trace[0]);
    EXPECT_EQ("notification 25 0", trace[1]);
    EXPECT_EQ("event 0", trace[2]);
}

struct ThrowingSlotCase
{
    const char* name;
    std::function<void()> thrower;
    // Text expected in the log exactly once, at error priority.
    const char* logText;
};

void PrintTo(const ThrowingSlotCase& row, std::ostream* out)
{
    *out << row.name;
}

class ThrowingSlotTest : public ::testing::TestWithParam<ThrowingSlotCase>
{
};

TEST_P(ThrowingSlotTest, throwingSlotDoesNotStopLaterDeliveries)
{
    LogCapture log(LOGGER);
    Connector connector;
    Packet::Ptr bad = std::make_shared<Packet>(1);
    // Connected ahead of the recorder: an exception from a slot ends that emission, so the bad
    // packet may never reach the recorder's rx slot. The wait below therefore looks for the good
    // packet only.
    boost::signals2::scoped_connection thrower = connector.getRxPacketSignal().connect([&](Packet::Ptr packet) {
        if (packet == bad)
            GetParam().thrower();
    });
    SignalRecorder recorder(connector);
    connector.enableNotification(true);
    connector.notifyRx(bad);
    auto good = std::make_shared<Packet>(2);
    connector.notifyRx(good);
    ASSERT_TRUE(recorder.waitUntil([&](const SignalRecorder& r) {
        auto rx = r.rxPackets();
        return std::find(rx.begin(), rx.end(), good) != rx.end();
    }, WAIT_MS));
    connector.disableNotification();
    EXPECT_EQ(1u, log.count(GetParam().logText));
    EXPECT_EQ(Poco::Message::PRIO_ERROR, log.priorityOf(GetParam().logText));
}

// One case throws a Poco exception, whose text appears in the log; the other throws an int, which
// carries no text to report.
INSTANTIATE_TEST_SUITE_P(Slots, ThrowingSlotTest, ::testing::Values(
    ThrowingSlotCase{"poco", [] { throw Poco::IOException("slot broke"); }, "onSignal: I/O error: slot broke"},
    ThrowingSlotCase{"other", [] { throw 5; }, "onSignal: unhandled exception"}),
    [](const ::testing::TestParamInfo<ThrowingSlotCase>& info) { return std::string(info.param.name); });

TEST(AsyncConnectorNotificationHandlerTest, itemsLeftAtDisableAreDeliveredFirstAfterEnable)
{
    HeldConnector held;
    SignalRecorder recorder(held.connector);
    held.connector.enableNotification(true);
    held.hold();
    held.connector.notifyEvent(1);
    held.connector.notifyEvent(2);
    // The worker is held: disabling gives up draining and stopping after
    // their bounds and leaves both events queued.
    LogCapture threadLog("lumora.connector.CallbackThread");
    // disableNotification() blocks this thread while the worker is held, so another thread has to
    // let go. It waits for the log line of the stop timeout, because an earlier release would let
    // the queue drain.
    std::thread releaser([&] {
        threadLog.waitFor("Callback thread timeout stop sync", WAIT_MS);
        held.release();
    });
    held.connector.disableNotification();
    releaser.join();
    held.connector.notifyEvent(3); // dropped: disabled
    // Events 1 and 2 are still waiting, and event 3 was not added.
    EXPECT_EQ(2u, held.handler().getQueueSize());

    held.connector.enableNotification(true);
    held.connector.notifyEvent(4);
    ASSERT_TRUE(recorder.waitForEvent(4, WAIT_MS));
    held.connector.disableNotification();
    // The leftovers come ahead of event 4, in their old order, and event 3 is gone for good.
    EXPECT_EQ((std::vector<unsigned long>{BLOCKING_EVENT, 1, 2, 4}), recorder.events());
}

TEST(AsyncConnectorNotificationHandlerTest, synchronousHandlerDeliversEvenWhenDisabled)
{
    Connector connector;
    connector.setNotificationHandler(std::make_unique<ConnectorNotificationHandler>(connector));
    SignalRecorder recorder(connector);
    EXPECT_FALSE(connector.isNotificationEnabled());
    connector.notifyEvent(6);
    connector.getNotificationHandler().notifySignal(3, 4);
    // No wait is needed: the synchronous handler has emitted both signals by the time the calls
    // return.
    EXPECT_EQ((std::vector<std::string>{"event 6", "notification 3 4"}), recorder.trace());
}
