// Which application the person works in, as the X server tells it: the
// active window the root window names counts only while a window manager
// that names it runs, a window that holds one of the program's (a frame) is
// the program's, and the person's own press on a window of the program
// places them there. The test plays the window manager with an X connection
// of its own: its check window, and the root window's properties. Only on
// an X display with no window manager of its own (xvfb-run; CTest's
// KeyboardHolderUnderXvfb); elsewhere skipped.

#include "core/KeyboardHolder.h"
#include "support/XTestClient.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

using mek::test::XTestClient;

/// What the root window's _NET_SUPPORTING_WM_CHECK names.
enum class Manager
{
    None,  // no window manager ever ran
    Running,  // a window that names itself the same way
    Gone,  // a window that no longer exists: the manager ended
    NotItsOwn,  // a window that does not name itself
};

/// What _NET_ACTIVE_WINDOW names.
enum class Active
{
    Other,  // another client's window
    Own,  // the program's window
    FrameOfOwn,  // another client's window that holds the program's
};

struct PlaceCase
{
    Manager manager;
    Active active;
    bool otherApplication;
};

std::string caseName(const PlaceCase& c)
{
    static const char* const managers[] = {"NoManager", "Running", "Gone", "NotItsOwn"};
    static const char* const actives[] = {"Other", "Own", "FrameOfOwn"};
    return std::string(managers[static_cast<int>(c.manager)]) + "_" + actives[static_cast<int>(c.active)] + "_"
        + (c.otherApplication ? "Away" : "InProgram");
}

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << caseName(c);
}

bool onX()
{
    return QGuiApplication::platformName() == "xcb";
}

class KeyboardHolderOnX : public ::testing::TestWithParam<PlaceCase>
{
protected:
    void SetUp() override
    {
        if (!onX())
            GTEST_SKIP() << "needs an X display with no window manager (xvfb-run)";
        ASSERT_TRUE(manager.isOpen());
        own.setWindowTitle("The program's window");
        own.setGeometry(40, 40, 300, 200);
        own.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    }

    /// The window manager as manager says.
    void runManager(Manager how)
    {
        switch (how)
        {
        case Manager::None:
            manager.name(manager.root(), "_NET_SUPPORTING_WM_CHECK", XCB_WINDOW_NONE);
            break;
        case Manager::Running:
        {
            const xcb_window_t check = manager.newWindow();
            manager.name(check, "_NET_SUPPORTING_WM_CHECK", check);
            manager.name(manager.root(), "_NET_SUPPORTING_WM_CHECK", check);
            break;
        }
        case Manager::Gone:
        {
            const xcb_window_t check = manager.newWindow();
            manager.name(check, "_NET_SUPPORTING_WM_CHECK", check);
            manager.name(manager.root(), "_NET_SUPPORTING_WM_CHECK", check);
            manager.destroy(check);
            break;
        }
        case Manager::NotItsOwn:
            manager.name(manager.root(), "_NET_SUPPORTING_WM_CHECK", manager.newWindow());
            break;
        }
    }

    /// Names the active window on the root window, as a window manager
    /// does, and lets the program hear it.
    void nameActive(xcb_window_t window)
    {
        manager.name(manager.root(), "_NET_ACTIVE_WINDOW", window);
        QTest::qWait(100);
    }

    /// The test's window manager.
    XTestClient manager;
    QWidget own;
};

TEST_P(KeyboardHolderOnX, trustsTheActiveWindowOnlyWhileAManagerNamesItAndPlacesFrames)
{
    const PlaceCase c = GetParam();
    // The atoms exist before the program first looks, as a window manager
    // that ran once leaves them.
    runManager(c.manager);
    const auto ownWindow = static_cast<xcb_window_t>(own.winId());
    xcb_window_t active = ownWindow;
    if (c.active == Active::Other)
        active = manager.newWindow();
    else if (c.active == Active::FrameOfOwn)
    {
        active = manager.newWindow();
        manager.frame(ownWindow, active);
    }
    nameActive(active);
    EXPECT_EQ(mek::KeyboardHolder::isOtherApplication(), c.otherApplication);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardHolderOnX,
    ::testing::Values(PlaceCase{Manager::Running, Active::Other, true},
        PlaceCase{Manager::Running, Active::Own, false},
        PlaceCase{Manager::Running, Active::FrameOfOwn, false},
        PlaceCase{Manager::None, Active::Other, false},
        PlaceCase{Manager::Gone, Active::Other, false},
        PlaceCase{Manager::NotItsOwn, Active::Other, false}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return caseName(info.param); });

class KeyboardHolderOnXOverTime : public KeyboardHolderOnX
{
};

TEST_F(KeyboardHolderOnXOverTime, aNewWindowManagerIsTrustedAgain)
{
    const xcb_window_t other = manager.newWindow();
    runManager(Manager::Running);
    nameActive(other);
    EXPECT_TRUE(mek::KeyboardHolder::isOtherApplication());
    runManager(Manager::Gone);
    EXPECT_FALSE(mek::KeyboardHolder::isOtherApplication()) << "trusted after the window manager went";
    runManager(Manager::Running);
    EXPECT_TRUE(mek::KeyboardHolder::isOtherApplication()) << "a new window manager is not trusted";
}

TEST_F(KeyboardHolderOnXOverTime, thePersonsPressInTheProgramPlacesThemThereUntilTheManagerNamesAgain)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool for a press through the X server";
    const xcb_window_t other = manager.newWindow();
    runManager(Manager::Running);
    nameActive(other);
    ASSERT_TRUE(mek::KeyboardHolder::isOtherApplication());

    // A real press (XTest) on the program's window; the manager misses it.
    const QPoint point = own.mapToGlobal(own.rect().center());
    QProcess click;
    click.start("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
    ASSERT_TRUE(click.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !mek::KeyboardHolder::isOtherApplication(); }, 2000))
        << "the person's press in the program did not place them there";

    // The manager names the other application again: the person went there.
    nameActive(other);
    EXPECT_TRUE(mek::KeyboardHolder::isOtherApplication());
}

} // namespace
