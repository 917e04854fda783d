// The step runner of a session: who owns what a step holds, and what waits
// for an operation in progress.

#include "link/SessionStepRunner.h"

#include "gateway/RemoteControl.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Runner = SessionStepRunner;

QVariant sleepFor(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return QVariant(milliseconds);
}

bool idle(Runner& runner)
{
    return QTest::qWaitFor([&] { return !runner.isOperationInProgress(); }, 5000);
}

// What a step holds (its task's captures, its finished callback) goes on the
// GUI thread once the step's end has been handled, and not before.
TEST(SessionStepRunnerTest, whatAStepHoldsGoesOnTheGuiThreadOnceItsEndIsHandled)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QObject context;
    struct Probe
    {
        explicit Probe(Qt::HANDLE* releasedOn) : releasedOn(releasedOn) {}
        ~Probe() { *releasedOn = QThread::currentThreadId(); }
        Qt::HANDLE* releasedOn;
    };
    Qt::HANDLE taskReleasedOn = nullptr;
    Qt::HANDLE finishedReleasedOn = nullptr;
    bool ended = false;
    {
        auto taskProbe = std::make_shared<Probe>(&taskReleasedOn);
        auto finishedProbe = std::make_shared<Probe>(&finishedReleasedOn);
        runner.start(&context, [taskProbe] { return sleepFor(50); },
            [finishedProbe, &ended](const QFuture<QVariant>&) { ended = true; });
    }
    EXPECT_EQ(nullptr, taskReleasedOn) << "the task's captures went while it ran";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    ASSERT_TRUE(idle(runner));
    EXPECT_EQ(QThread::currentThreadId(), taskReleasedOn);
    EXPECT_EQ(QThread::currentThreadId(), finishedReleasedOn);
}

// The last owner lets the session go while a step still runs: the session's
// runner waits for it before anything the step uses goes, and its end is
// no more handled.
TEST(SessionStepRunnerTest, aSessionLetGoDuringAStepWaitsForItFirst)
{
    auto session = std::make_shared<RemoteControl>();
    RemoteControl* plain = session.get();
    std::atomic<bool> taskEnded{false};
    bool finished = false;
    QObject context;
    Runner::of(*session).start(&context,
        [plain, &taskEnded] {
            sleepFor(200);
            // Still there: the session is deleted only after this returns.
            const bool remote = plain->isRemoteMode();
            taskEnded = true;
            return QVariant(remote);
        },
        [&finished](const QFuture<QVariant>&) { finished = true; });
    QTest::qWait(20);
    session.reset();
    EXPECT_TRUE(taskEnded) << "the session went before its running step ended";
    QTest::qWait(50);
    EXPECT_FALSE(finished);
}

// A step started while an action waits for the operation in progress goes
// first: it belongs to that operation. The action runs once the last end
// has been handled.
TEST(SessionStepRunnerTest, actionsWaitForTheWholeOperationItsNextStepsIncluded)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QObject context;
    QStringList order;
    runner.start(&context, [] { return sleepFor(20); },
        [&](const QFuture<QVariant>&) {
            order << "first end";
            runner.afterStep(&context, [&] { order << "action"; });
            runner.start(&context, [] { return sleepFor(20); }, [&](const QFuture<QVariant>&) { order << "second end"; });
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 5000)) << order.join(", ").toStdString();
    EXPECT_EQ((QStringList{"first end", "second end", "action"}), order);
}

// A question asked inside a step's end runs an event loop of its own: what
// ends the session meanwhile waits until the end has been handled, the
// question answered.
TEST(SessionStepRunnerTest, anActionDuringAQuestionInAStepsEndWaitsForTheAnswer)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QWidget window;
    QStringList order;
    mek::test::ModalDriver driver;
    driver.then([&](QWidget* box) {
        runner.afterStep(&window, [&] { order << "action"; });
        order << "answered";
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    runner.start(&window, [] { return QVariant(); },
        [&](const QFuture<QVariant>&) {
            QMessageBox::question(&window, "Question", "Go on?", QMessageBox::Yes | QMessageBox::No);
            order << "end handled";
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 5000)) << order.join(", ").toStdString();
    EXPECT_EQ((QStringList{"answered", "end handled", "action"}), order);
}

// A question asked before an operation's first step holds what ends the
// session until the hold goes; then it runs from the event loop.
TEST(SessionStepRunnerTest, aHoldKeepsActionsBackUntilItGoes)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QObject context;
    bool ran = false;
    Runner::Hold hold = runner.hold();
    EXPECT_TRUE(runner.isOperationInProgress());
    runner.afterStep(&context, [&] { ran = true; });
    QTest::qWait(20);
    EXPECT_FALSE(ran);
    hold.reset();
    EXPECT_FALSE(ran) << "ran inside the code that let the hold go";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
}

// What waited for an operation runs once nothing of it is left, and sees
// just that: no step runs (a document's close it lets through is accepted).
TEST(SessionStepRunnerTest, whatWaitedSeesNoStepRunning)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QObject context;
    bool ran = false;
    bool runningSeen = true;
    runner.start(&context, [] { return sleepFor(20); },
        [&](const QFuture<QVariant>&) {
            runner.afterStep(&context, [&] {
                runningSeen = runner.isRunning();
                ran = true;
            });
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_FALSE(runningSeen);
}

// What waited may end the session with its runner (a close it lets through
// deletes the document, which owns the session): the runner stops there,
// and nothing else that waited runs.
TEST(SessionStepRunnerTest, aSessionEndedByWhatWaitedStopsItsRunnerThere)
{
    auto session = std::make_unique<RemoteControl>();
    Runner& runner = Runner::of(*session);
    QObject context;
    bool ended = false;
    bool laterRan = false;
    runner.start(&context, [] { return sleepFor(20); },
        [&](const QFuture<QVariant>&) {
            runner.afterStep(&context, [&] {
                session.reset();
                ended = true;
            });
            runner.afterStep(&context, [&] { laterRan = true; });
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(laterRan);
}

// What waits is dropped once its context is gone.
TEST(SessionStepRunnerTest, whatWaitsIsDroppedWithItsContext)
{
    RemoteControl session;
    Runner& runner = Runner::of(session);
    QObject keeper;
    bool stepStarted = false;
    bool actionRan = false;
    {
        QObject context;
        runner.start(&keeper, [] { return sleepFor(50); }, [](const QFuture<QVariant>&) {});
        runner.start(&context, [&stepStarted] {
            stepStarted = true;
            return QVariant();
        }, [](const QFuture<QVariant>&) {});
        runner.afterStep(&context, [&] { actionRan = true; });
    }
    ASSERT_TRUE(idle(runner));
    EXPECT_FALSE(stepStarted);
    EXPECT_FALSE(actionRan);
}

} // namespace
