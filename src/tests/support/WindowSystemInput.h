#ifndef Solvane_Tests_Support_WindowSystemInput_INCLUDED
#define Solvane_Tests_Support_WindowSystemInput_INCLUDED

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>
#include <QtGui/qwindowdefs.h>

class QWidget;

namespace solvane {
namespace test {

// Input as the window system gives it: queued for the event loop, which
// delivers it when it next looks at the window system's events. QTest sends
// its events at once, past every loop, so it cannot show what an event loop
// holds back or refuses; these can. The widget's window must be shown.

/// A left click (press and release) at pos in widget (its centre when null).
void postClick(QWidget* widget, QPoint pos = QPoint());
/// A key press and release, with the text the key types, to widget's window
/// (its focus widget takes it).
void postKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// The window system's close of widget's window (its close button).
void postClose(QWidget* widget);
/// The window system makes widget's window the active one, as a window
/// manager does with a window brought to the front or with the window that
/// comes back to the front when the one before it closes.
void postActivation(QWidget* widget);
/// True while input posted so is still waiting for the event loop.
bool windowSystemInputPending();

/// True on an X display with a window manager (the program's windows as a
/// person has them: src/tests/e2e/UnderWindowManager.sh) where xKey can type.
bool underWindowManager();
/// Keys as a keyboard gives them, through the X server (xdotool's key, as
/// "alt+F4"): they reach whatever window the window system has active, and
/// the window manager takes its own (Alt+F4 closes the active window). False
/// when xdotool failed. Only under a window manager (underWindowManager).
bool xKey(const QString& keys);
/// A left click as a mouse gives it, through the X server (XTest: xdotool
/// moves the pointer to pos in widget, its centre when null, and clicks):
/// it reaches whatever window is on top there, and the window manager
/// activates that window as it does for a person's click. False when
/// xdotool failed or took more than 10 s. Only under a window manager.
bool xClick(QWidget* widget, QPoint pos = QPoint());
/// The same at a point of the screen.
bool xClickAt(QPoint global);
/// A point on window's title bar (the middle of the window manager's frame
/// above the window), where a person clicks to bring it to the front.
QPoint titleBarPoint(QWidget* window);
/// Runs xdotool with arguments while this program goes on taking events, as
/// it does while a person types or clicks (at most 10 s): what the input
/// makes the program do happens meanwhile. False when xdotool failed.
bool xdotoolWhileRunning(const QStringList& arguments);

// The X server's view of the windows, read through one X connection of the
// tests' own (one round trip per call: cheap enough for a look every few
// milliseconds). Without an X display (offscreen) every answer is 0 or false.

/// The X server's active window: _NET_ACTIVE_WINDOW of the root window, as
/// the window manager sets it. 0 when no window is active, or when no window
/// manager names one.
WId xActiveWindow();
/// True when window is a window of this program (one of its windows that
/// the X server has).
bool isProgramWindow(WId window);
/// True when the X server's active window is a window of this program: the
/// person's next key goes to the program.
bool isProgramActiveOnX();
/// The program's window that the X server has active, as a person would
/// name it in a report (its class and title), or an empty string while the
/// active window is not the program's.
QString activeProgramWindowName();
/// True when the X server shows window (mapped, and its parents too).
bool isShownOnX(WId window);
/// True when the window manager marks window as wanting the person's
/// attention (_NET_WM_STATE_DEMANDS_ATTENTION: in a task bar, a window list).
bool isMarkedForAttentionOnX(WId window);

} // namespace test
} // namespace solvane

#endif
