/*
 * Checks how a queue connector moves packets between callers, its transmit and receive threads,
 * scoped receive queues and signals. A send either transmits on the caller's thread or queues the
 * packet for the transmit thread, and a reported packet is handed to every scoped queue registered
 * at that moment. Most tests use a loopback connector whose hook runs before a packet is recorded
 * as transmitted, so a hook can block or fail a transmission. Tests that involve another thread
 * wait for a condition and do not rely on timing.
 */
#include "connector/QueueConnector.h"
#include "connector/ScopedQueueConnectorRxQueue.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/LoopbackConnector.h"
#include "support/SignalRecorder.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using lumora::connector::Packet;
using lumora::connector::QueueConnector;
using lumora::connector::ScopedQueueConnectorRxQueue;
using lumora::test::LogCapture;
using lumora::test::LoopbackConnector;
using lumora::test::SignalRecorder;
using lumora::test::eventually;

namespace {

const int WAIT_MS = 10000;
const char* const LOGGER = "lumora.connector.QueueConnector";

Packet::Ptr makePacket(unsigned char tag)
{
    return std::make_shared<Packet>(Packet::Bytes{tag});
}

/// Blocks the transmitting thread on its first packet until released.
class TxGate
{
public:
    // The hook keeps a pointer to this gate, so the gate must outlive the last transmission that
    // runs through it.
    explicit TxGate(LoopbackConnector& connector)
    {
        connector.setTxHook([this](const Packet::Ptr&) {
            std::unique_lock<std::mutex> lock(_mutex);
            // _entered is never reset, so only the first packet is held and later ones pass
            // straight through.
            if (_entered)
                return;
            _entered = true;
            _changed.notify_all();
            // Waiting gives up the mutex, which lets waitEntered and release take it. The time
            // limit keeps a test that never calls release from blocking the transmit thread for
            // good.
            _changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return _released; });
        });
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate is checked before waiting, so a packet that reached the gate earlier is
        // not missed.
        return _changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return _entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _entered = false;
    bool _released = false;
};

} // namespace

TEST(QueueConnectorTest, synchronousSendTransmitsBeforeReturning)
{
    LoopbackConnector connector(false, false);
    connector.open();
    Packet::Ptr packet = makePacket(1);
    connector.send(packet);
    ASSERT_EQ(1u, connector.transmitted().size());
    EXPECT_EQ(packet, connector.transmitted()[0]);
    // Equal thread ids show that no transmit thread took part.
    EXPECT_EQ(std::this_thread::get_id(), connector.transmitThreads()[0]);
}

TEST(QueueConnectorTest, asynchronousSendReturnsAtOnceAndTransmitsOnTheTxThread)
{
    LoopbackConnector connector(true, false);
    connector.open();
    TxGate gate(connector);
    connector.send(makePacket(1));
    ASSERT_TRUE(gate.waitEntered());
    // send did not wait for the blocked transmission.
    EXPECT_TRUE(connector.transmitted().empty());
    gate.release();
    ASSERT_TRUE(eventually([&] { return connector.transmitted().size() == 1; }));
    EXPECT_NE(std::this_thread::get_id(), connector.transmitThreads()[0]);
}

TEST(QueueConnectorTest, transmitQueueHoldsAtMost255Packets)
{
    LoopbackConnector connector(true, false);
    connector.open();
    TxGate gate(connector);
    // The first packet must have left the queue before the others are sent, or it would take up
    // one of the places being counted.
    connector.send(makePacket(0));
    ASSERT_TRUE(gate.waitEntered());
    for (int i = 0; i < 300; ++i)
        connector.send(makePacket(static_cast<unsigned char>(i)));
    // Of the 300 packets, tags 0 to 254 fill the queue and the last 45 are dropped; a full queue
    // discards the newcomer, not the oldest.
    EXPECT_EQ(255u, connector.pendingTx());
    gate.release();
    // The 255 queued packets and the one held at the gate make 256.
    ASSERT_TRUE(eventually([&] { return connector.transmitted().size() == 256; }));
    connector.close();
    EXPECT_EQ(256u, connector.transmitted().size());
    EXPECT_EQ(0u, connector.pendingTx());
    // The queued ones went out in order: 0..254 after the first.
    EXPECT_EQ(254, connector.transmitted().back()->getBuffer()[0]);
}

TEST(QueueConnectorTest, scopedQueueSeesOnlyPacketsReportedAfterItWasMade)
{
    LoopbackConnector connector;
    Packet::Ptr early = makePacket(1);
    // No scoped queue exists yet, so this packet reaches neither of the two made below.
    connector.notifyRx(early);
    ScopedQueueConnectorRxQueue first(connector);
    ScopedQueueConnectorRxQueue second(connector);
    Packet::Ptr late = makePacket(2);
    connector.notifyRx(late);
    EXPECT_EQ(late, first.receive(0));
    // Each queue receives the same packet; taking it from the first does not remove it from the
    // second.
    EXPECT_EQ(late, second.receive(0));
    EXPECT_THROW(first.receive(0), Poco::TimeoutException);
}

TEST(QueueConnectorTest, scopedQueueSeesNoSentPacketsAndNoEvents)
{
    LoopbackConnector connector(false, false);
    ScopedQueueConnectorRxQueue queue(connector);
    connector.open();
    connector.send(makePacket(1));
    connector.notifyEvent(9);
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
}

TEST(QueueConnectorTest, receiveWithTimeoutThrowsTimeoutWithoutMessage)
{
    LoopbackConnector connector;
    ScopedQueueConnectorRxQueue queue(connector);
    try
    {
        queue.receive(200);
        FAIL() << "expected Poco::TimeoutException";
    }
    catch (const Poco::TimeoutException& e)
    {
        EXPECT_EQ("", e.message());
    }
    // Receiving on the connector itself, without a scoped queue, times out in the same way.
    EXPECT_THROW(connector.receive(0), Poco::TimeoutException);
}

TEST(QueueConnectorTest, receiveReturnsAPacketReportedDuringTheWait)
{
    LoopbackConnector connector;
    // The queue has to exist before the reporter starts, or the packet could be reported while
    // nobody collects it.
    ScopedQueueConnectorRxQueue queue(connector);
    Packet::Ptr packet = makePacket(3);
    std::thread reporter([&] { connector.notifyRx(packet); });
    Packet::Ptr received = queue.receive(WAIT_MS);
    reporter.join();
    EXPECT_EQ(packet, received);
}

TEST(QueueConnectorTest, loopbackEchoesSentPacketsToScopedQueuesAndSignals)
{
    LoopbackConnector connector;
    SignalRecorder recorder(connector);
    connector.open();
    ScopedQueueConnectorRxQueue queue(connector);
    Packet::Ptr packet = makePacket(4);
    queue.send(packet);
    EXPECT_EQ(packet, queue.receive(WAIT_MS));
    // Signals arrive asynchronously, so the received packet is awaited. The sent one is read next
    // without a wait of its own, which relies on its being reported before the echo.
    ASSERT_TRUE(recorder.waitUntil([](const SignalRecorder& r) { return r.rxPackets().size() == 1; }, WAIT_MS));
    EXPECT_EQ(packet, recorder.txPackets().at(0));
    EXPECT_EQ("Loopback", packet->getConnectorDescription());
}

TEST(QueueConnectorTest, destroyingScopedQueuesWhileReportingKeepsTheOthersIntact)
{
    LoopbackConnector connector;
    ScopedQueueConnectorRxQueue steady(connector);
    const int count = 200;
    std::atomic<bool> done{false};
    std::thread reporter([&] {
        for (int i = 0; i < count; ++i)
            connector.notifyRx(makePacket(static_cast<unsigned char>(i)));
        done = true;
    });
    int churn = 0;
    // At least ten queues are made even if the reporter finishes first; otherwise the loop runs as
    // long as packets are being reported.
    while (!done || churn < 10)
    {
        // Each round registers a queue and removes it again at the end of the block, while the
        // other thread may be handing out a packet.
        ScopedQueueConnectorRxQueue passing(connector);
        ++churn;
    }
    reporter.join();
    // The reporter has been joined, so all 200 packets are waiting and a timeout of 0 is enough.
    // Their numbers fit into one byte, so each tag equals its index.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(i, steady.receive(0)->getBuffer()[0]);
    EXPECT_THROW(steady.receive(0), Poco::TimeoutException);
}

TEST(QueueConnectorTest, emptyPacketIsIgnored)
{
    LoopbackConnector connector;
    // This handler delivers on the reporting thread, so an empty trace right after notifyRx proves
    // that nothing was raised, with no wait needed.
    connector.setNotificationHandler(
        std::make_unique<lumora::connector::ConnectorNotificationHandler>(connector));
    SignalRecorder recorder(connector);
    ScopedQueueConnectorRxQueue queue(connector);
    connector.notifyRx(Packet::Ptr());
    EXPECT_THROW(queue.receive(0), Poco::TimeoutException);
    EXPECT_TRUE(recorder.trace().empty());
}

// An exception thrown in the transmit hook and the log text expected for it.
struct TxFailureCase
{
    const char* name;
    std::function<void()> thrower;
    const char* logText;
};

void PrintTo(const TxFailureCase& row, std::ostream* out)
{
    *out << row.name;
}

class TxThreadFailureTest : public ::testing::TestWithParam<TxFailureCase>
{
};

TEST_P(TxThreadFailureTest, failingTransmissionOnTheTxThreadKeepsTheThreadRunning)
{
    LogCapture log(LOGGER);
    {
        // The inner block destroys the connector before the log entries are counted.
        LoopbackConnector connector(true, false);
        connector.open();
        Packet::Ptr bad = makePacket(0xBB);
        // Compares pointers, so only the packet named bad fails, whatever bytes the others carry.
        connector.setTxHook([&](const Packet::Ptr& packet) {
            if (packet == bad)
                GetParam().thrower();
        });
        connector.send(bad);
        // This packet can only be transmitted if the thread survived the failure before it. The
        // failed one is not recorded, so the single entry is this one.
        connector.send(makePacket(1));
        ASSERT_TRUE(eventually([&] { return connector.transmitted().size() == 1; }));
        EXPECT_EQ(1, connector.transmitted()[0]->getBuffer()[0]);
    }
    EXPECT_EQ(1u, log.count(GetParam().logText));
    EXPECT_EQ(Poco::Message::PRIO_ERROR, log.priorityOf(GetParam().logText));
}

INSTANTIATE_TEST_SUITE_P(Exceptions, TxThreadFailureTest, ::testing::Values(
    TxFailureCase{"poco", [] { throw Poco::IOException("cable"); }, "txImpl (thread) failed: I/O error: cable"},
    TxFailureCase{"std", [] { throw std::runtime_error("socket"); },
        "txImpl (thread) failed with std::exception: socket"}),
    [](const ::testing::TestParamInfo<TxFailureCase>& info) { return std::string(info.param.name); });

TEST(QueueConnectorTest, txThreadEndedByAnUnknownExceptionFallsBackToSynchronousSending)
{
    LogCapture log(LOGGER);
    LoopbackConnector connector(true, false);
    connector.open();
    Packet::Ptr bad = makePacket(0xBB);
    // An int is neither a Poco exception nor a std::exception, so it ends the thread where the
    // failures above did not.
    connector.setTxHook([&](const Packet::Ptr& packet) {
        if (packet == bad)
            throw 7;
    });
    connector.send(bad);
    ASSERT_TRUE(log.waitFor("txImpl (thread) failed with unhandled exception", WAIT_MS));
    // With the thread gone, send transmits on the caller's thread again.
    ASSERT_TRUE(eventually([&] {
        // The log entry may appear before the thread has fully ended, and a packet sent in between
        // may not be transmitted. Sending is therefore repeated until one gets through.
        connector.send(makePacket(2));
        return !connector.transmitted().empty();
    }));
    EXPECT_EQ(std::this_thread::get_id(), connector.transmitThreads().back());
}

TEST(QueueConnectorTest, synchronousSendPassesTxFailureToTheSender)
{
    LogCapture log(LOGGER);
    LoopbackConnector connector(false, false);
    connector.setTxHook([](const Packet::Ptr&) { throw Poco::IOException("no route"); });
    // Without a transmit thread the exception reaches the caller, and it is logged once as well.
    // The connector was not opened, yet send still gets as far as the hook.
    EXPECT_THROW(connector.send(makePacket(1)), Poco::IOException);
    EXPECT_EQ(1u, log.count("I/O error: no route"));
}

TEST(QueueConnectorTest, defaultTransmitAndReceiveOnlyWarn)
{
    LogCapture log(LOGGER);
    {
        // The base class is used directly, so its own txImpl and rxImpl run; they log a warning
        // and do not throw.
        QueueConnector connector;
        connector.send(makePacket(1));
        connector.startRxThread(0);
        EXPECT_TRUE(log.waitFor("rxImpl default implementation, packet not received", WAIT_MS));
        connector.stopRxThread();
    }
    EXPECT_EQ(1u, log.count("txImpl default implementation, packet not sent"));
    EXPECT_EQ(Poco::Message::PRIO_WARNING, log.priorityOf("txImpl default implementation, packet not sent"));
}
