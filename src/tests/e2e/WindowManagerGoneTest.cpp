// The window manager goes while the person works in another application.
// The program as main builds it, in a session with the simulated gateway
// through knxd (as support/KnxdPortBar sets it up), another application on
// the same display (support/OtherApplication). The person works in the
// other application; then the window manager ends (killed, as a crash ends
// it) and leaves the root window's _NET_ACTIVE_WINDOW naming that
// application; then the gateway goes, and "The remote connection was
// terminated" is to be told:
//
//   Ended          nothing runs in its place: the program is as under no
//                  window manager, where the person counts as in the
//                  program, and the box shows by itself
//   StandInNames   a stand-in window manager runs (a client of the test's
//                  that keeps a live _NET_SUPPORTING_WM_CHECK window) and
//                  goes on naming the other application, whatever the
//                  person does: the box waits, and the person's click on
//                  the program's Start brings it at once (as a press behind
//                  a box, it starts nothing)
//
// Either way the person answers the box with a click on its button (with no
// window manager to give it the keyboard), and the program takes clicks
// afterwards: its File menu opens.
//
// Real X input under Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh,
// which names openbox's process in SOLVANE_WINDOW_MANAGER_PID). The test
// starts a new openbox when it ends, for the tests after it; that one ends
// with the X server. Elsewhere it is skipped.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/OtherApplication.h"
#include "support/Person.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"
#include "support/XTestClient.h"

#include "core/BoxQueue.h"
#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <signal.h>

#include <gtest/gtest.h>

namespace {

using solvane::test::LOSS_NOTICE_WAIT_MS;
using solvane::test::OtherApplication;
using solvane::test::Person;
using solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS;
using solvane::test::xClick;

const char* const LOSS = "The remote connection was terminated";

enum class AfterTheWindowManager
{
    Ended,
    StandInNames,
};

std::string caseName(AfterTheWindowManager after)
{
    return after == AfterTheWindowManager::Ended ? "Ended" : "StandInNames";
}

void PrintTo(AfterTheWindowManager after, std::ostream* out)
{
    *out << caseName(after);
}

using mek::test::XTestClient;

/// The window manager's process: the script's at first, then the one the
/// test started in its place.
qint64& windowManagerPid()
{
    static qint64 pid = qEnvironmentVariableIntValue("SOLVANE_WINDOW_MANAGER_PID");
    return pid;
}

class WindowManagerGone : public lumora::test::KnxdTest,
                          public ::testing::WithParamInterface<AfterTheWindowManager>
{
protected:
    void SetUp() override
    {
        if (!OtherApplication::isAvailable() || windowManagerPid() <= 0)
            GTEST_SKIP() << "needs an X display with openbox, xdotool and xev (UnderWindowManager.sh)";
        ASSERT_TRUE(x.isOpen());
        ASSERT_TRUE(x.isWindowManagerRunning()) << "the window manager of the test before did not come back";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        person = std::make_unique<Person>();
        person->held << LOSS;
        window = solvane::test::startMainWindow(TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(document);
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
        ASSERT_TRUE(other.start()) << "the other application did not come";
        QObject::connect(&hands, &QTimer::timeout, [this] { look(); });
        hands.start(20);
    }

    void TearDown() override
    {
        hands.stop();
        other.stop();
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        solvane::test::endProgramWindow(window, document);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
        gateway.reset();
        KnxdTest::TearDown();
        standIn.reset();
        // A new window manager for the tests after this one (it ends with
        // the X server).
        if (x.isOpen() && !x.isWindowManagerRunning())
        {
            QProcess::startDetached("openbox", {"--sm-disable"}, QString(), &windowManagerPid());
            EXPECT_TRUE(QTest::qWaitFor([&] { return x.isWindowManagerRunning(); }, 10000))
                << "openbox did not start again";
        }
    }

    /// The person's eyes and hands, every 20 ms, also inside a box's own
    /// event loop: notes the loss box and a Start's dialog, and answers the
    /// box with a click on its button.
    void look()
    {
        QProgressDialog* progress = document ? document->progressDialog() : nullptr;
        if (progress && progress->isVisible() && progress->labelText() == "Starting Session")
            startedBehind = true;
        QMessageBox* box = Person::boxInFront(LOSS);
        if (!box || box == answered || !solvane::test::isShownOnX(box->winId()))
            return;
        shown = true;
        answered = box;
        QAbstractButton* ok = box->buttons().value(0);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(xClick(ok));
    }

    /// The window manager ends as a crash ends it, and leaves its
    /// properties on the root window.
    void endWindowManager()
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(windowManagerPid()), SIGKILL), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !x.isWindowManagerRunning(); }, 5000));
        // The program takes the X server's news of its windows (back on the
        // root window) before the person clicks.
        QTest::qWait(300);
    }

    XTestClient x;
    std::unique_ptr<XTestClient> standIn;
    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
    OtherApplication other;
    QTimer hands;
    QPointer<QMessageBox> answered;
    bool shown = false;
    bool startedBehind = false;
};

TEST_P(WindowManagerGone, theProgramNeitherLocksNorKeepsItsBox)
{
    ASSERT_TRUE(other.activate()) << "the other application did not become active";
    const WId away = other.window();
    ASSERT_NO_FATAL_FAILURE(endWindowManager());
    ASSERT_EQ(x.windowNamed(x.root(), "_NET_ACTIVE_WINDOW"), away) << "the active window went with the manager";
    if (GetParam() == AfterTheWindowManager::StandInNames)
    {
        standIn = std::make_unique<XTestClient>();
        standIn->standInForWindowManager();
        standIn->name(x.root(), "_NET_ACTIVE_WINDOW", static_cast<xcb_window_t>(away));
    }

    gateway.reset();
    if (GetParam() == AfterTheWindowManager::StandInNames)
    {
        // The box waits for the person, who comes back with a click on
        // Start, where they left the program.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown || mek::BoxQueue::isWaiting(); }, LOSS_NOTICE_WAIT_MS))
            << "the loss was not noticed: " << person->timeline.join("; ").toStdString();
        ASSERT_FALSE(shown) << "the box showed while the window manager named the other application";
        ASSERT_TRUE(document->form().startSession->isEnabled());
        ASSERT_TRUE(xClick(document->form().startSession));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000))
            << "the person's click into the program did not bring the box";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !Person::boxInFront(LOSS); }, LOSS_NOTICE_WAIT_MS))
        << "the box did not come or was not answered: " << person->timeline.join("; ").toStdString();
    // What the click would have started shows within moments.
    QTest::qWaitFor([&] { return startedBehind; }, 2000);
    EXPECT_FALSE(startedBehind) << "the click that brought the box started a session behind it";

    // The program takes the person's clicks again.
    QAction* file = window->menuBar()->actions().value(0);
    ASSERT_TRUE(file && file->menu());
    ASSERT_TRUE(xClick(window->menuBar(), window->menuBar()->actionGeometry(file).center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->menu()->isVisible(); }, 5000))
        << "a click on the File menu was refused";
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowManagerGone,
    ::testing::Values(AfterTheWindowManager::Ended, AfterTheWindowManager::StandInNames),
    [](const ::testing::TestParamInfo<AfterTheWindowManager>& info) { return caseName(info.param); });

} // namespace
