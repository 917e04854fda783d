// A box that waits for the person's return keeps the window marked for their
// attention while they are away: also when it comes as they have just left,
// before the program has heard that its window is no longer active, and
// after they passed through the program's window and left again before the
// box could come (the window manager takes the mark away as it activates
// the window, and the program asks for it again).
//
// Only a real display with a window manager shows it: the test runs under
// Xvfb with openbox (src/tests/e2e/UnderWindowManager.sh), with another
// application on the display (support/OtherApplication); the person's way
// through the program's window is the window manager's activation of it and
// of the other application again, in one go, while the program stands still
// (as it may be busy for a moment). Elsewhere it is skipped.

#include "support/OtherApplication.h"
#include "support/WindowSystemInput.h"

#include "core/BoxQueue.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using solvane::test::isMarkedForAttentionOnX;
using solvane::test::OtherApplication;

TEST(AttentionMark, staysWhileTheBoxWaitsAfterThePersonPassedThroughTheWindow)
{
    if (!OtherApplication::isAvailable())
        GTEST_SKIP() << "needs an X display with a window manager, xdotool and xev (UnderWindowManager.sh)";
    QWidget window;
    window.setWindowTitle("The program's window");
    window.setGeometry(40, 40, 500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OtherApplication other;
    ASSERT_TRUE(other.start()) << "the other application did not come";
    ASSERT_TRUE(other.activate()) << "the other application did not become active";

    // The program's box comes as the person has just left (the program may
    // not have heard of it yet): it waits, and the window is marked.
    QPointer<QMessageBox> box;
    mek::BoxQueue::post(&window, [&] {
        QMessageBox shown(QMessageBox::Warning, "Warning", "A box the program shows by itself", QMessageBox::Ok, &window);
        box = &shown;
        shown.exec();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isMarkedForAttentionOnX(window.winId()); }, 5000))
        << "the window was not marked while the box waits";
    ASSERT_FALSE(box) << "the box showed while the person was away";

    // Through the program's window and back, the program standing still.
    const QString own = QString::number(window.winId());
    const QString away = QString::number(other.window());
    ASSERT_EQ(0, QProcess::execute("xdotool", {"windowactivate", "--sync", own, "windowactivate", "--sync", away}));
    ASSERT_TRUE(other.isActive());

    // The box still waits: the window is marked again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return isMarkedForAttentionOnX(window.winId()); }, 3000))
        << "the window is not marked while the box waits for the person";
    EXPECT_FALSE(box) << "the box showed while the person was away";

    // Back in the program, the box comes and is answered (from a timer: the
    // box runs an event loop of its own).
    bool came = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (box && box->isVisible())
        {
            came = true;
            box->done(QMessageBox::Ok);
        }
    });
    person.start(20);
    ASSERT_EQ(0, QProcess::execute("xdotool", {"windowactivate", "--sync", own}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return came && !mek::BoxQueue::isWaiting(); }, 5000)) << "the box did not come";
}

} // namespace
