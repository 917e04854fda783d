// After a step's dialogs go, the window they came from is active again, with
// the keyboard focus where it was, so that the person's next key reaches the
// program. The program as main builds it, its port bar connected to knxd in a
// network namespace of the test's own; Start with an address no device has
// (its check of the device finds nobody): the "did not respond" box comes
// over Start's window-modal progress dialog, and the person answers it with
// Return, then presses Alt+F4.
//
// Only a real display with a window manager shows it: the test runs under
// Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh), and the keys are
// real X key events (xdotool), which reach whatever window the window system
// has active. Elsewhere it is skipped.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/Person.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using solvane::test::xKey;

class ActiveAfterStep : public lumora::test::KnxdTest
{
protected:
    void SetUp() override
    {
        if (!solvane::test::underWindowManager())
            GTEST_SKIP() << "needs an X display with a window manager and xdotool (UnderWindowManager.sh)";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        person = std::make_unique<Person>();
        window = solvane::test::startMainWindow(RemoteControl::KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(document);
    }

    void TearDown() override
    {
        solvane::test::endProgramWindow(window, document);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
        KnxdTest::TearDown();
    }

    using Person = solvane::test::Person;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;
};

TEST_F(ActiveAfterStep, aFailedStartAnsweredWithReturnLeavesTheWindowActiveForAltF4)
{
    // The person clicks into the address field, types a device nobody has
    // (1.1.241), and starts.
    document->form().address->setAddress(0x11F1);
    QWidget* field = document->form().address->focusProxy() ? document->form().address->focusProxy()
                                                            : document->form().address;
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    const QString noResponse = "did not respond";
    person->held << noResponse;
    // The box runs an event loop of its own: the person, who looks from a
    // timer, answers it with Return, as the keyboard gives it, once it is the
    // active window.
    bool returned = false;
    bool boxWasActive = false;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        QMessageBox* box = Person::boxInFront(noResponse);
        if (returned || !box)
            return;
        boxWasActive = QApplication::activeWindow() == box;
        if (!boxWasActive)
            return;
        returned = true;
        EXPECT_TRUE(xKey("Return"));
    });
    keys.start(20);
    solvane::test::postClick(document->form().startSession);
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned && !Person::boxInFront(noResponse); }, 30000))
        << "the box saying that the device did not respond did not come, become active, or go on Return: "
        << person->timeline.join("; ").toStdString();
    keys.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document->isStepRunning() && !document->progressDialog(); }, 30000));

    // Once the step's dialogs have gone, the main window is active again,
    // with the focus where it was.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.data(); }, 3000))
        << "no window of the program is active after the step";
    // The keyboard focus is in the program's window again (where the step
    // found it: the click on Start may have moved it from the field).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == window.data(); }, 3000))
        << "the keyboard focus is not in the program's window";
    QGuiApplication::primaryScreen()->grabWindow(0).save(solvane::test::screenshotPath("active-after-failed-start.png"));

    // Alt+F4 reaches the program: it ends (the new document has no changes).
    ASSERT_TRUE(xKey("alt+F4"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 10000))
        << "Alt+F4 reached nothing: " << person->timeline.join("; ").toStdString();
}

} // namespace
