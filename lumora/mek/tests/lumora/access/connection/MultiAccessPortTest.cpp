/*
 * Checks how packets and state changes of access ports reach their listeners. The fixture
 * registers two fake ports with the process-wide manager, and the tests pass the ids it returns to
 * a MultiAccessPort, which merges the ports' packets into one signal or one callback. Two further
 * tests drive a single-port manager with raw event codes and check the resulting signals and the
 * thread that handles them.
 */
#include "lumora/access/connection/MultiAccessPort.h"

#include "lumora/access/connection/AccessPortManager.h"
#include "support/FakeAccessPort.h"

#include "connector/TagPacket.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace mek {
namespace {

using test::FakeAccessPort;

/// Two ports registered with the process-wide manager for one test.
class MultiAccessPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = std::make_shared<FakeAccessPort>("A");
        b = std::make_shared<FakeAccessPort>("B");
        // Raised on the reporting thread, so that the test sees the merge at once.
        for (auto& port : {a, b})
            port->setNotificationHandler(std::make_unique<lumora::connector::ConnectorNotificationHandler>(*port));
        idA = MultiAccessPortManager::instance()->addUserPort(a);
        idB = MultiAccessPortManager::instance()->addUserPort(b);
    }

    // The manager outlives the test, so both ids are given back here; otherwise the fake ports
    // would stay registered while later tests run.
    void TearDown() override
    {
        MultiAccessPortManager::instance()->removeUserPort(idA);
        MultiAccessPortManager::instance()->removeUserPort(idB);
    }

    FakeAccessPort::Ptr a, b;
    int idA = -1, idB = -1;
};

// A second connection to the same port would deliver the one packet twice and raise the count to
// 2.
TEST_F(MultiAccessPortTest, addingTwiceKeepsOneConnection)
{
    MultiAccessPort multi;
    QSignalSpy packets(&multi, &MultiAccessPort::packetIndication);
    multi.addAccessPort(idA);
    multi.addAccessPort(idA);
    EXPECT_EQ(multi.ports().size(), 1u);
    a->notifyTx(std::make_shared<lumora::connector::TagPacket>("x", 2));
    EXPECT_EQ(packets.count(), 1);
}

// The two errors differ in cause: -5 is no id the manager knows, while idB is registered there but
// was never added to this object.
TEST_F(MultiAccessPortTest, errorsForUnknownIds)
{
    MultiAccessPort multi;
    QSignalSpy errors(&multi, &MultiAccessPort::error);
    multi.addAccessPort(-5);
    multi.removeAccessPort(idB);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).at(0).toString(), "Invalid Access Port Index");
    EXPECT_TRUE(errors.at(1).at(0).toString().endsWith("Unable to find access port"));
}

// The packets x and y go to the callback and leave the signal count at 0. An empty callback brings
// the signal back, so z raises the count to 1, and w changes nothing because the ports were
// cleared before it.
TEST_F(MultiAccessPortTest, callbackReplacesSignalUntilCleared)
{
    MultiAccessPort multi;
    multi.addAccessPort(idA);
    multi.addAccessPort(idB);
    QSignalSpy packets(&multi, &MultiAccessPort::packetIndication);
    int called = 0;
    multi.setPacketCallback([&](PacketPtr, int direction) {
        EXPECT_EQ(direction, 1);
        ++called;
    });
    a->notifyTx(std::make_shared<lumora::connector::TagPacket>("x", 2));
    b->notifyTx(std::make_shared<lumora::connector::TagPacket>("y", 2));
    EXPECT_EQ(called, 2);
    EXPECT_EQ(packets.count(), 0);
    multi.setPacketCallback(MultiAccessPort::PacketCallback());
    a->notifyTx(std::make_shared<lumora::connector::TagPacket>("z", 2));
    EXPECT_EQ(packets.count(), 1);
    multi.clearAccessPorts();
    a->notifyTx(std::make_shared<lumora::connector::TagPacket>("w", 2));
    EXPECT_EQ(packets.count(), 1);
}

TEST_F(MultiAccessPortTest, openPortLookup)
{
    MultiAccessPort multi;
    EXPECT_FALSE(multi.hasOpenAccessPort());
    multi.addAccessPort(idA);
    multi.addAccessPort(idB);
    EXPECT_FALSE(multi.getOpenAccessPort(false));
    EXPECT_THROW(multi.getOpenAccessPort(true), Poco::Exception);
    b->open();
    // With both ports open the lookup returns a, which was added first, although b was opened
    // earlier.
    EXPECT_EQ(multi.getOpenAccessPort(true), b);
    a->open();
    EXPECT_EQ(multi.getOpenAccessPort(true), a);
    a->close();
    b->close();
}

TEST_F(MultiAccessPortTest, packetsOfTwoThreadsNeverOverlapInTheCallback)
{
    MultiAccessPort multi;
    multi.addAccessPort(idA);
    multi.addAccessPort(idB);
    // Atomic because two sending threads reach these counters, and they must stay valid even if
    // the serialisation under test fails.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> count{0};
    multi.setPacketCallback([&](PacketPtr, int) {
        // The previous value is 0 when nobody else is in the callback; a 1 means the other thread
        // has entered and not yet left.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        // Pacing only: a callback that takes a while leaves room for an overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        inside.fetch_sub(1);
        ++count;
    });
    auto send = [](const FakeAccessPort::Ptr& port) {
        for (int i = 0; i < 100; ++i)
            port->notifyTx(std::make_shared<lumora::connector::TagPacket>("p", 2));
    };
    std::thread one(send, a);
    std::thread two(send, b);
    one.join();
    two.join();
    EXPECT_EQ(count.load(), 200);
    EXPECT_EQ(overlaps.load(), 0);
}

/// A single-port manager of its own, made on any thread.
class TestSinglePortManager : public AccessPortManager
{
public:
    using AccessPortManager::onPortEvent;
};

TEST(AccessPortManagerTest, eventsBecomeSignals)
{
    TestSinglePortManager manager;
    std::vector<std::string> seen;
    // These connections have no receiver object, so the lambdas run directly during the emission
    // and the list keeps the order of the signals. A surplus or missing signal for one of the
    // codes makes the final comparison fail.
    QObject::connect(&manager, &AccessPortManager::opening, [&] { seen.push_back("opening"); });
    QObject::connect(&manager, QOverload<>::of(&AccessPortManager::opened), [&] { seen.push_back("opened"); });
    QObject::connect(&manager, QOverload<bool>::of(&AccessPortManager::opened),
        [&](bool open) { seen.push_back(open ? "opened true" : "opened false"); });
    QObject::connect(&manager, &AccessPortManager::closed, [&] { seen.push_back("closed"); });
    for (unsigned long event : {1ul, 2ul, 4ul, 6ul, 7ul})
        manager.onPortEvent(event);
    EXPECT_EQ(seen, (std::vector<std::string>{"opening", "opened", "opened true", "closed", "opened false"}));
}

// A QObject belongs to the thread that creates it unless it is moved. The pool thread has ended by
// the time of the check, so a manager still bound to it would never get its queued signals
// handled.
TEST(AccessPortManagerTest, madeOnAnotherThreadBelongsToTheGuiThread)
{
    std::unique_ptr<TestSinglePortManager> manager;
    std::thread pool([&] { manager = std::make_unique<TestSinglePortManager>(); });
    pool.join();
    EXPECT_EQ(manager->thread(), QCoreApplication::instance()->thread());
    bool released = false;
    manager->setCloseHandler([&] {
        released = true;
        return true;
    });
    // Without a port in use releasePort returns before the handler; the
    // terminated signal must still be handled on this thread's event loop.
    // A slot connected after the manager's own runs right behind it there.
    bool handled = false;
    // Naming the manager as context makes the slot run in the manager's thread. As the reporter
    // thread emits, the call is queued until qWaitFor below runs the event loop, so a plain bool
    // is enough.
    QObject::connect(manager.get(), &AccessPortManager::terminated, manager.get(), [&] { handled = true; });
    std::thread reporter([&] { manager->onPortEvent(5); });
    reporter.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 5000)) << "terminated reached the GUI thread";
    EXPECT_FALSE(released);
}

} // namespace
} // namespace mek
