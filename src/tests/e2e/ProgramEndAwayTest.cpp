// The program's end goes on while the person is elsewhere. The program as
// main builds it, its port bar connected to knxd in a network namespace of
// the test's own, a simulated gateway as a further tunnel client of the same
// knxd, and another application on the same display
// (support/OtherApplication). A session runs; its gateway goes from the bus
// (it answers nothing more), and at once the person presses Alt+F4 (the
// window manager's close):
//
//   Discard      the document is modified: its question comes, and the
//                person answers Discard with a click
//   NoQuestion   the document was saved: nothing is asked
//   DiscardAndLeave
//                as Discard, and the person clicks into the other
//                application right after Discard, before the program has
//                taken the click (the end's waiting is not up yet)
//
// Then the person clicks into the other application and types there. The
// program ends the lost session (its Stop waits for the gateway that went)
// and then itself.
//
// What a person expects: once every question has been answered, the
// program ends by itself within the Stop's time, wherever the person is,
// and never takes the keyboard from the other application meanwhile.
//
// Only a real display with a window manager shows it: the test runs under
// Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh), the person's keys
// and clicks are real X input (XTest), and the active window is the X
// server's. Elsewhere it is skipped.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "ravo2/GatewayProperties.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/OtherApplication.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

using solvane::test::isProgramActiveOnX;
using solvane::test::OtherApplication;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::xActiveWindow;
using solvane::test::xClick;
using solvane::test::xClickAt;
using solvane::test::xKey;

enum class Question
{
    Discard,
    NoQuestion,
    DiscardAndLeave,
};

std::string questionName(Question question)
{
    static const char* const names[] = {"Discard", "NoQuestion", "DiscardAndLeave"};
    return names[static_cast<int>(question)];
}

void PrintTo(Question question, std::ostream* out)
{
    *out << questionName(question);
}

const char* const SAVE_QUESTION = "The document has been modified.";
/// The Stop's time with a gateway that went, and a margin.
constexpr int END_BOUND_MS = 20000;

class ProgramEndAway : public lumora::test::KnxdTest, public ::testing::WithParamInterface<Question>
{
protected:
    void SetUp() override
    {
        if (!OtherApplication::isAvailable())
            GTEST_SKIP() << "needs an X display with a window manager, xdotool and xev (UnderWindowManager.sh)";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(document);
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), seen));
        if (GetParam() == Question::NoQuestion)
        {
            ASSERT_TRUE(document->saveFile(files.filePath("saved.dvsolvane2")));
        }
        ASSERT_EQ(GetParam() != Question::NoQuestion, document->isModified());
        ASSERT_TRUE(other.start()) << "the other application did not come";
        ASSERT_NO_FATAL_FAILURE(backToProgram());
        QObject::connect(&look, &QTimer::timeout, [this] { lookAway(); });
    }

    void TearDown() override
    {
        look.stop();
        other.stop();
        solvane::test::endProgramWindow(window, document);
        mek::MultiAccessPortManager::instance()->close();
        gateway.reset();
        KnxdTest::TearDown();
    }

    /// The person clicks on the main window's title bar, and it becomes active.
    void backToProgram()
    {
        const QPoint point = solvane::test::titleBarPoint(window);
        ASSERT_TRUE(xClickAt(point));
        ASSERT_TRUE(QTest::qWaitFor([] { return isProgramActiveOnX(); }, 5000))
            << "the program did not become active; active: 0x" << std::hex << xActiveWindow();
    }

    /// Once the person is in the other application: a window of the program
    /// that the X server has active took the keyboard; a box that showed
    /// showed unseen.
    void lookAway()
    {
        away = away || other.isActive();
        if (!away)
            return;
        const QString what = solvane::test::activeProgramWindowName();
        if (!what.isEmpty() && !taken.contains(what))
            taken << what;
        // The question the person answered as they left shows until the
        // program takes that answer.
        const bool answeredAsLeft = GetParam() == Question::DiscardAndLeave;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()
                && !shownAway.contains(box->text()) && !(answeredAsLeft && box->text().startsWith(SAVE_QUESTION)))
                shownAway << box->text();
    }

    /// The gateway goes from the bus (its tunnel stays): it answers none of
    /// the session's remote commands any more, the Stop's included.
    void goSilent()
    {
        ravo2::test::GatewayFault silent;
        silent.times = -1;
        silent.propertyId = ravo2::property::REMOTE_COMMAND;
        gateway->gateway().injectFault(silent);
    }

    /// The person brings the other application to the front and clicks
    /// into it, in one go (one xdotool), while the program goes on.
    bool leaveForTheOther()
    {
        const QString id = QString::number(other.window());
        QProcess leave;
        leave.start("xdotool", {"windowactivate", "--sync", id, "mousemove", "--window", id, "40", "40", "click", "1"});
        const bool done = QTest::qWaitFor([&] { return leave.state() == QProcess::NotRunning; }, 10000);
        if (!done)
            leave.kill();
        return done && leave.exitCode() == 0 && QTest::qWaitFor([&] { return other.isActive(); }, 5000);
    }

    /// The save question in front, the X server's active window: the person
    /// clicks Discard on it, from a timer (the question runs an event loop of
    /// its own). Waits until it was answered. With leaving, the person goes
    /// on at once into the other application (one xdotool, the program
    /// stands still meanwhile): the program takes the click on Discard only
    /// once the person is there.
    bool answerDiscard(bool leaving = false)
    {
        bool answered = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (answered || !box || !box->isVisible() || !box->text().startsWith(SAVE_QUESTION)
                || QApplication::activeWindow() != box || !isProgramActiveOnX())
                return;
            answered = true;
            if (!leaving)
            {
                EXPECT_TRUE(xClick(box->button(QMessageBox::Discard)));
                return;
            }
            const QPoint at = box->button(QMessageBox::Discard)->mapToGlobal(
                box->button(QMessageBox::Discard)->rect().center());
            const QString id = QString::number(other.window());
            EXPECT_EQ(0, QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                "click", "1", "windowactivate", "--sync", id, "mousemove", "--window", id, "40", "40", "click", "1"}));
        });
        person.start(20);
        const bool done = QTest::qWaitFor(
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return answered && !(box && box->isVisible());
            },
            10000);
        person.stop();
        return done;
    }

    QTemporaryDir files;
    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
    OtherApplication other;
    QStringList seen;
    QTimer look;
    bool away = false;
    QStringList taken;
    QStringList shownAway;
};

TEST_P(ProgramEndAway, theProgramEndsByItselfWhileThePersonIsElsewhere)
{
    // The gateway goes; within a second the person ends the program.
    QElapsedTimer since;
    since.start();
    goSilent();
    ASSERT_TRUE(xKey("alt+F4"));
    if (GetParam() == Question::DiscardAndLeave)
    {
        look.start(20);
        ASSERT_TRUE(answerDiscard(true)) << "the save question did not come in front or was not answered";
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActive(); }, 5000))
            << "the other application did not become active";
        std::cout << "away after " << since.elapsed() << " ms" << std::endl;
    }
    if (GetParam() == Question::Discard)
    {
        ASSERT_TRUE(answerDiscard()) << "the save question did not come in front or was not answered";
    }
    // The program says that it waits for the document's session to end,
    // and the document is busy with it (its busy dialog): the person has
    // seen that and leaves.
    ASSERT_TRUE(GetParam() == Question::DiscardAndLeave || QTest::qWaitFor(
        [&] {
            if (!window || !window->waitDialog() || !window->waitDialog()->isVisible())
                return false;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                    return true;
            return false;
        },
        5000))
        << "the program did not show that it waits";
    std::cout << "waiting shown after " << since.elapsed() << " ms" << std::endl;

    // The person goes to the other application and types there.
    if (GetParam() != Question::DiscardAndLeave)
    {
        look.start(20);
        ASSERT_TRUE(leaveForTheOther()) << "the other application did not become active";
        std::cout << "away after " << since.elapsed() << " ms" << std::endl;
    }
    // (Leaving with the answer, the person was away before the program took it.)
    // A program that ended before the person got away did nothing wrong,
    // but shows nothing here: on a loaded machine the person's way to the
    // other application may take longer than the Stop.
    if (GetParam() != Question::DiscardAndLeave && !(window && window->isVisible()))
        GTEST_SKIP() << "the program ended before the person had left (after " << since.elapsed()
                     << " ms): nothing was seen";
    ASSERT_TRUE(other.type("meanwhile"));
    const bool ended = QTest::qWaitFor([&] { return !window || !window->isVisible(); }, END_BOUND_MS);
    std::cout << "ended: " << ended << " after " << since.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(ended) << "the program still waits after " << since.elapsed() << " ms; waiting: "
                       << (window && window->waitDialog() && window->waitDialog()->isVisible() ? "shown" : "not shown");
    EXPECT_TRUE(other.type(" and on"));
    EXPECT_TRUE(other.waitForTyped("meanwhile and on"))
        << "keys typed for the other application went elsewhere; it received: " << other.typed().toStdString();
    lookAway();
    look.stop();
    EXPECT_TRUE(taken.isEmpty()) << "the program took the keyboard: " << taken.join(", ").toStdString();
    EXPECT_TRUE(shownAway.isEmpty()) << "boxes showed while the person was away: "
                                     << shownAway.join("; ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document; }, 2000)) << "the document was not closed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramEndAway,
    ::testing::Values(Question::Discard, Question::NoQuestion, Question::DiscardAndLeave),
    [](const ::testing::TestParamInfo<Question>& info) { return questionName(info.param); });

} // namespace
