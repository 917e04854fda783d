// The steps a dialog of the session starts itself, and its close, which
// waits for them.

#include "link/DialogSteps.h"

#include "gateway/RemoteControl.h"

#include <QTest>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The handling of a step's end failed: the step has ended all the same, so
// the close that waited for it goes on, once, with the result asked for.
TEST(DialogStepsTest, aCloseThatWaitsGoesOnAfterAStepWhoseEndFailed)
{
    RemoteControl session;
    QDialog dialog;
    int closes = 0;
    int result = -1;
    DialogSteps steps(&dialog, SessionStepRunner::of(session), [&] {
        ++closes;
        result = steps.closeResult();
        steps.closed();
    });
    steps.run([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
        [](const QFuture<QVariant>&) { throw std::runtime_error("the end's own failure"); });
    steps.requestClose(QDialog::Accepted);
    EXPECT_EQ(0, closes) << "closed while its step ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !steps.isRunning(); }, 5000)) << "the step never ended";
    EXPECT_EQ(1, closes);
    EXPECT_EQ(QDialog::Accepted, result);
}

} // namespace
