/*
 * Exercises the worker loop that calls a function repeatedly until it is stopped, both directly
 * through a thread with its manager and through the active function that wraps them. Covered are
 * the ways a run can end: a stop from outside, a stop from within the function, an exception, and
 * destruction during a pass. A run that has ended can be started again, but two passes must never
 * overlap. Gates and captured log lines fix the order of threads where a sleep would leave it to
 * chance.
 */
#include "connector/ActiveFunction.h"
#include "connector/CallbackThread.h"
#include "connector/CallbackThreadManager.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using lumora::connector::ActiveFunction;
using lumora::connector::CallbackThread;
using lumora::connector::CallbackThreadManager;
using lumora::test::Gate;
using lumora::test::LogCapture;
using lumora::test::eventually;

namespace {

const int WAIT_MS = 10000;
const char* const LOGGER = "lumora.connector.CallbackThread";

struct ThrowCase
{
    const char* name;
    std::function<void()> thrower;
    const char* logText; // with %d for the run id
    // False for a thrown value that is not a std::exception, since the signal passes its slots a
    // reference to one.
    bool exceptionSignal;
    // Varies between the cases so that exceptions are met on pool threads and on a dedicated one.
    bool usePool;
};

void PrintTo(const ThrowCase& row, std::ostream* out)
{
    *out << row.name;
}

class CallbackThreadThrowTest : public ::testing::TestWithParam<ThrowCase>
{
};

} // namespace

TEST_P(CallbackThreadThrowTest, throwingWorkFunctionEndsItsRunOnce)
{
    LogCapture log(LOGGER);
    std::atomic<int> calls{0};
    CallbackThread thread([&] {
        ++calls;
        GetParam().thrower();
    }, 0, "thrower");
    std::atomic<int> exceptionSignals{0};
    std::atomic<int> stoppedSignals{0};
    thread.getExceptionSignal().connect([&](std::exception&) { ++exceptionSignals; });
    thread.getStoppedSignal().connect([&] { ++stoppedSignals; });
    {
        // The inner block destroys the manager while the thread object and the counters used by
        // its slots are still alive.
        CallbackThreadManager manager(thread, false, GetParam().usePool);
        manager.start();
        // Nobody calls stop(): the exception alone has to bring the manager back to not started.
        ASSERT_TRUE(eventually([&] { return !manager.isStarted(); }));
        // Waits for the run to be over before the counters and the log are read.
        ASSERT_TRUE(thread.waitStopSync(WAIT_MS));
        const int firstId = thread.getId();
        EXPECT_EQ(1, calls.load());
        EXPECT_EQ(1, stoppedSignals.load());
        EXPECT_EQ(GetParam().exceptionSignal ? 1 : 0, exceptionSignals.load());
        // The run id is put into the expected text, so the entry must belong to this very run and
        // appear once.
        EXPECT_EQ(1u, log.count(Poco::format(std::string(GetParam().logText), firstId)));
        EXPECT_EQ(CallbackThread::STATE_STOPPED, thread.getState());

        // An exception ends the run but not the object: a second start makes one more call, under
        // a higher id.
        manager.start();
        ASSERT_TRUE(eventually([&] { return calls.load() == 2 && !manager.isStarted(); }));
        EXPECT_GT(thread.getId(), firstId);
    }
}

INSTANTIATE_TEST_SUITE_P(Exceptions, CallbackThreadThrowTest, ::testing::Values(
    ThrowCase{"poco", [] { throw Poco::IOException("link lost"); },
        "Callback thread terminated by unhandled Poco exception [id %d]: I/O error: link lost", true, true},
    ThrowCase{"std", [] { throw std::runtime_error("bad state"); },
        "Callback thread terminated by unhandled std::exception [id %d]: bad state", true, false},
    ThrowCase{"integer", [] { throw 42; },
        "Callback thread terminated by unhandled exception [id %d]", false, true}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

TEST(CallbackThreadTest, startOnStartedAndStopOnStoppedDoNothing)
{
    std::atomic<int> calls{0};
    ActiveFunction function([&](ActiveFunction&) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // pacing: a pass that takes a little time
    }, 0, "idle", false);
    // Stopping before the first start must be harmless and must not mark the function as started.
    function.stop();
    EXPECT_FALSE(function.isStarted());
    function.start();
    const int id = function.getThread().getId();
    function.start();
    // A new run would carry a new id, so an equal id shows that the second start did not begin
    // one.
    EXPECT_EQ(id, function.getThread().getId());
    EXPECT_TRUE(function.isStarted());
    function.stop();
    EXPECT_FALSE(function.isStarted());
    EXPECT_EQ(CallbackThread::STATE_STOPPED, function.getThread().getState());
    // Taken after stop() has returned, when the loop can add no more calls.
    const int callsAfterStop = calls;
    function.stop();
    EXPECT_EQ(callsAfterStop, calls.load());
}

TEST(CallbackThreadTest, yieldIsOnByDefaultAndALoopWithoutItRunsAndStopsAlike)
{
    for (bool yield : {true, false})
    {
        std::atomic<int> calls{0};
        ActiveFunction function([&](ActiveFunction&) {
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // pacing: the pass waits by itself
        }, 0, "waits by itself", false);
        EXPECT_TRUE(function.getThread().getYield());
        function.getThread().setYield(yield);
        EXPECT_EQ(yield, function.getThread().getYield());
        function.start();
        // Three calls prove that the loop repeats, which a single call would not.
        EXPECT_TRUE(eventually([&] { return calls.load() >= 3; })) << "called back to back, yield " << yield;
        function.stop();
        EXPECT_EQ(CallbackThread::STATE_STOPPED, function.getThread().getState());
        const int callsAfterStop = calls;
        // The stopped event is set after the loop's last call: none can follow.
        ASSERT_TRUE(function.getThread().waitStopSync(WAIT_MS));
        EXPECT_EQ(callsAfterStop, calls.load());
    }
}

TEST(CallbackThreadTest, wakeEventEndsAWaitingLoopWithoutAFurtherCall)
{
    std::atomic<int> calls{0};
    // A long interval: the second call could only come after it.
    ActiveFunction function([&](ActiveFunction&) { ++calls; }, 0, "interval", true);
    // With a minute between calls, the function can stop soon only if stop() wakes the loop from
    // its wait. A loop that made one more pass on waking would show up as a second call.
    function.start(60000);
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    function.stop();
    EXPECT_EQ(1, calls.load());
    EXPECT_FALSE(function.isStarted());
}

TEST(CallbackThreadTest, runsOnADedicatedThreadAndOnThePool)
{
    for (bool usePool : {false, true})
    {
        // Guards the id, which the worker writes on each pass while this thread polls it.
        std::mutex mutex;
        std::thread::id worker;
        ActiveFunction function([&](ActiveFunction&) {
            std::lock_guard<std::mutex> lock(mutex);
            worker = std::this_thread::get_id();
        }, 1, "either", usePool);
        function.start();
        ASSERT_TRUE(eventually([&] {
            std::lock_guard<std::mutex> lock(mutex);
            // A default-constructed id stands for no thread, so it means that no pass has run yet.
            return worker != std::thread::id();
        }));
        function.stop();
        EXPECT_NE(std::this_thread::get_id(), worker);
    }
}

TEST(CallbackThreadTest, workFunctionMayStopItsOwnThread)
{
    std::atomic<int> calls{0};
    ActiveFunction function([&](ActiveFunction& self) {
        ++calls;
        // Called from inside the pass, stop() must not wait for that pass to end, or it would wait
        // for itself.
        self.stop();
    }, 0, "self-stop", false);
    function.start();
    // The state is polled because the function asks for the stop from within, and the run ends
    // only after the pass has returned.
    ASSERT_TRUE(eventually([&] { return function.getThread().getState() == CallbackThread::STATE_STOPPED; }));
    EXPECT_EQ(1, calls.load());
    EXPECT_FALSE(function.isStarted());
    function.start();
    ASSERT_TRUE(eventually([&] { return calls.load() == 2; }));
}

TEST(CallbackThreadTest, destructionWaitsForARunningPassThatOutlastsTheStopSync)
{
    // The owner must not free what a pass still uses: stop gives up after
    // its sync time, the destructor keeps waiting.
    LogCapture log(LOGGER);
    // The first gate tells the test that a pass is under way; the second keeps that pass from
    // ending.
    Gate entered;
    Gate release;
    std::atomic<bool> passEnded{false};
    auto function = std::make_unique<ActiveFunction>([&](ActiveFunction&) {
        entered.open();
        release.wait();
        passEnded = true;
    }, 0, "slow pass", true);
    function->start();
    ASSERT_TRUE(entered.wait());
    // Destruction blocks this thread, so the gate is opened from another. Waiting for the log line
    // makes sure the stop has already given up; a pass released sooner could end within the sync
    // time and leave the longer wait untested.
    std::thread releaser([&] {
        log.waitFor("Callback thread still running, waiting for its pass to end", WAIT_MS);
        release.open();
    });
    function.reset();
    // Still false here if destruction had returned before the pass was done.
    EXPECT_TRUE(passEnded.load());
    releaser.join();
    EXPECT_EQ(1u, log.count("Callback thread timeout stop sync"));
}

TEST(CallbackThreadTest, restartWaitsForTheEndOfAnUnfinishedRun)
{
    LogCapture log(LOGGER);
    Gate release;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<int> calls{0};
    ActiveFunction function([&](ActiveFunction&) {
        // Counts the passes inside the function at this moment; two runs side by side would raise
        // it to 2, and the maximum keeps that on record.
        const int now = ++active;
        maxActive = std::max(maxActive.load(), now);
        // Only the first pass blocks, which makes the first run outlast stop(); later passes are
        // short.
        if (++calls == 1)
            release.wait();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // pacing: a pass that takes a little time
        --active;
    }, 0, "restart", true);
    function.start();
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    // The gate opens only once the log shows the wait for the old pass, so the restart really
    // meets an unfinished run.
    std::thread releaser([&] {
        log.waitFor("Callback thread still running, waiting for its pass to end", WAIT_MS);
        release.open();
    });
    function.stop();
    function.start();
    // More than two calls means that the second run is looping, not just that the first pass has
    // ended.
    ASSERT_TRUE(eventually([&] { return calls.load() > 2; }));
    function.stop();
    releaser.join();
    EXPECT_EQ(1, maxActive.load());
}
