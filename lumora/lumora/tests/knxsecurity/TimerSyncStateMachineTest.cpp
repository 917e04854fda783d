#include "knxsecurity/TimerSyncStateMachine.h"

#include "support/Eventually.h"
#include "support/PrintedName.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora {
namespace knxsecurity {
namespace {

using Bytes = std::vector<uint8_t>;

/// What the machine asked its TimerNotify callback to send.
struct Notify
{
    uint64_t value;
    bool own;
    Bytes serialNumber;
    uint16_t tag;
};

class NotifyLog
{
public:
    TimerSyncStateMachine::TimerNotifyCallback callback()
    {
        return [this](uint64_t value, bool own, const Bytes& serial, uint16_t tag) {
            std::lock_guard<std::mutex> lock(_mutex);
            _notifies.push_back({value, own, serial, tag});
        };
    }
    std::vector<Notify> notifies() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _notifies;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _notifies.clear();
    }
    bool waitFor(bool own, int timeoutMs) const
    {
        return test::eventually(
            [&] {
                for (const Notify& notify : notifies())
                    if (notify.own == own)
                        return true;
                return false;
            },
            timeoutMs);
    }

private:
    mutable std::mutex _mutex;
    std::vector<Notify> _notifies;
};

const Bytes PEER_SERIAL = {0x00, 0xFA, 0x01, 0x02, 0x03, 0x04};
constexpr uint64_t BASE = 5000000;
constexpr int64_t L = TimerSyncStateMachine::LATENCY_TOLERANCE_MS;

TEST(TimerSyncStateMachineTest, notifyWithNewerValueSynchronisesAndReleasesWaitingRead)
{
    TimerSyncStateMachine machine;
    NotifyLog log;
    machine.setTimerNotifyCallback(log.callback());
    EXPECT_FALSE(machine.isSynchronised());
    auto reading = std::async(std::launch::async, [&] { return machine.readMcTimer(); });
    // The unsynchronised read asks the group for its timer at once.
    ASSERT_TRUE(log.waitFor(true, 2000));
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 0x1234);
    ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(10)));
    // Only a taken-over value can be this high: the read did not wait for the sync timer.
    EXPECT_GE(reading.get(), BASE);
    EXPECT_TRUE(machine.isSynchronised());
    EXPECT_EQ(0, machine.getState());
}

TEST(TimerSyncStateMachineTest, withoutOtherRoutersTheSyncTimerSynchronisesAlone)
{
    TimerSyncStateMachine machine;
    NotifyLog log;
    machine.setTimerNotifyCallback(log.callback());
    auto reading = std::async(std::launch::async, [&] { return machine.readMcTimer(); });
    ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(15)));
    EXPECT_LT(reading.get(), BASE);
    EXPECT_TRUE(machine.isSynchronised());
    const auto sent = log.notifies();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.front().own);
    EXPECT_TRUE(sent.front().serialNumber.empty());
}

struct FreshnessCase
{
    const char* name;
    int64_t offset; ///< received value minus the machine's value
    bool accepted;
};

void PrintTo(const FreshnessCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimerSyncFreshnessTest : public ::testing::TestWithParam<FreshnessCase>
{
};

TEST_P(TimerSyncFreshnessTest, classifiesWrapperAgainstOwnTimer)
{
    TimerSyncStateMachine machine;
    NotifyLog log;
    machine.setTimerNotifyCallback(log.callback());
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 1);
    const uint64_t received = static_cast<uint64_t>(static_cast<int64_t>(BASE) + GetParam().offset);
    EXPECT_EQ(GetParam().accepted, machine.onSecureFrameReceived(received));
}

// Margins of 100 ms keep the cases apart although the timer runs on meanwhile.
INSTANTIATE_TEST_SUITE_P(Cases, TimerSyncFreshnessTest,
    ::testing::Values(FreshnessCase{"Newer", 5000, true}, FreshnessCase{"Current", -50, true},
        FreshnessCase{"SlightlyOld", -1000, true}, FreshnessCase{"JustInsideTolerance", -(L - 100), true},
        FreshnessCase{"AtTolerance", -L, false}, FreshnessCase{"FarBehind", -60000, false}),
    test::PrintedName());

TEST(TimerSyncStateMachineTest, newerWrapperIsTakenOver)
{
    TimerSyncStateMachine machine;
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 1);
    EXPECT_TRUE(machine.onSecureFrameReceived(BASE + 100000));
    // The old base is now far behind.
    EXPECT_FALSE(machine.onSecureFrameReceived(BASE + 100));
}

TEST(TimerSyncStateMachineTest, outdatedWrapperSchedulesResponseWithPeersSerialAndTag)
{
    TimerSyncStateMachine machine;
    NotifyLog log;
    machine.setTimerNotifyCallback(log.callback());
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 0xBEEF);
    log.clear();
    EXPECT_FALSE(machine.onSecureFrameReceived(BASE - 10000));
    EXPECT_EQ(1, machine.getState());
    // A second refused frame in state 1 changes nothing.
    EXPECT_FALSE(machine.onSecureFrameReceived(BASE - 20000));
    EXPECT_EQ(1, machine.getState());
    ASSERT_TRUE(log.waitFor(false, 5000));
    const auto sent = log.notifies();
    const auto response = std::find_if(sent.begin(), sent.end(), [](const Notify& n) { return !n.own; });
    EXPECT_EQ(PEER_SERIAL, response->serialNumber);
    EXPECT_EQ(0xBEEF, response->tag);
    EXPECT_GE(response->value, BASE);
    EXPECT_TRUE(test::eventually([&] { return machine.getState() == 0; }, 2000));
}

TEST(TimerSyncStateMachineTest, onTimerResetsTimerAndSendsOwnNotifySoon)
{
    TimerSyncStateMachine machine;
    NotifyLog log;
    machine.setTimerNotifyCallback(log.callback());
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 1);
    log.clear();
    machine.onTimer();
    ASSERT_TRUE(log.waitFor(true, 3000));
    EXPECT_LT(log.notifies().front().value, BASE);
    EXPECT_TRUE(machine.isSynchronised());
}

TEST(TimerSyncStateMachineTest, withoutCallbackTheScheduleGoesOn)
{
    TimerSyncStateMachine machine;
    machine.onTimer();
    machine.onTimerNotifyReceived(BASE, PEER_SERIAL, 1);
    EXPECT_TRUE(machine.isSynchronised());
    EXPECT_TRUE(machine.onSecureFrameReceived(BASE));
}

// The sync timer's callback needs the machine mutex; a newer TIMER_NOTIFY that
// arrives as the sync timer runs out must not wait for that callback while
// holding the mutex. Notifies are fired around the expiry from two threads
// while the TimerNotify callback keeps the mutex busy; everything must end.
// The sleeps only pace the interleavings; nothing here checks a time.
TEST(TimerSyncStateMachineTest, newerNotifiesAroundSyncTimerExpiryNeverHang)
{
    auto machine = std::make_shared<TimerSyncStateMachine>();
    machine->setTimerNotifyCallback([](uint64_t, bool, const Bytes&, uint16_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    auto run = std::async(std::launch::async, [machine] {
        auto reading = std::async(std::launch::async, [machine] { return machine->readMcTimer(); });
        const auto expiry = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(TimerSyncStateMachine::RESPONSE_DELAY_BASE_MS + 2 * L
                + TimerSyncStateMachine::SYNC_LATENCY_TOLERANCE_MS);
        std::this_thread::sleep_until(expiry - std::chrono::milliseconds(30));
        auto hammer = [machine](uint64_t start) {
            for (uint64_t i = 0; i < 60; ++i)
            {
                machine->onTimerNotifyReceived(start + i * 1000, PEER_SERIAL, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        std::thread other([&] { hammer(BASE); });
        hammer(BASE * 2);
        other.join();
        reading.get();
        machine->onTimer();
    });
    ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(30))) << "the machine hangs";
    EXPECT_TRUE(machine->isSynchronised());
}

TEST(TimerSyncStateMachineTest, destructionWaitsForRunningCallback)
{
    std::atomic<bool> inCallback{false};
    std::atomic<bool> callbackDone{false};
    {
        TimerSyncStateMachine machine;
        machine.setTimerNotifyCallback([&](uint64_t, bool, const Bytes&, uint16_t) {
            inCallback = true;
            // Widens the window in which the destructor meets the running
            // callback; the check below holds whichever comes first.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            callbackDone = true;
        });
        machine.onTimer();
        ASSERT_TRUE(test::eventually([&] { return inCallback.load(); }, 3000));
    }
    EXPECT_TRUE(callbackDone);
}

} // namespace
} // namespace knxsecurity
} // namespace lumora
