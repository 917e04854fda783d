#ifndef Solvane_Tests_Support_Hands_INCLUDED
#define Solvane_Tests_Support_Hands_INCLUDED

// A person's hands on the program: clicks, keys and the window system's
// close of a window, given the way a person's reach the program.
//
// Under a window manager (underWindowManager) they go through the X server:
// a click lands on whatever window is on top at that place of the screen
// (and the window manager activates it), a key goes to the window the X
// server has active, whatever application it belongs to (the window manager
// takes its own: Alt+F4 closes the active window), and the window system's
// close is the window manager's (asked for as a task bar asks:
// _NET_CLOSE_WINDOW). Elsewhere they are posted into Qt's queue as the
// window system delivers them (support/WindowSystemInput), keys to Qt's
// active window.
//
// Every call returns once its input is on its way (X: the X server has it),
// without running the event loop. GUI thread only.

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace solvane {
namespace test {

class Hands
{
public:
    /// Through the X server when throughX (only under a window manager).
    explicit Hands(bool throughX) : _throughX(throughX) {}

    bool throughX() const { return _throughX; }
    /// A left click at pos in widget (its centre when null); false when the
    /// widget is not shown or the click could not be given.
    bool click(QWidget* widget, QPoint pos = QPoint());
    /// A left click at a place of the screen (through X only); false when
    /// it could not be given.
    bool clickAt(QPoint global);
    /// A click on window's title bar, as a person brings a window to the
    /// front (on its menu bar's empty end where it has no title bar); false
    /// when it could not be given.
    bool clickTitleBar(QWidget* window);
    /// A key press and release with modifiers. Through X it goes to the X
    /// server's active window; posted to Qt's active window, or to
    /// fallback (not owned) when the program has none. False when it went
    /// nowhere or could not be given.
    bool key(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* fallback = nullptr);
    /// The window system's close of widget's window (its title bar's close).
    bool close(QWidget* widget);
    /// True while posted input still waits for the event loop (X input
    /// leaves the X server at once).
    bool pending() const;

    /// The key as xdotool names it ("ctrl+F4", "alt+f", "Escape").
    static QString xKeyName(Qt::Key key, Qt::KeyboardModifiers modifiers);

private:
    bool _throughX;
};

} // namespace test
} // namespace solvane

#endif
