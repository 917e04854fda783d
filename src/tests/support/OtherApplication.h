#ifndef Solvane_Tests_Support_OtherApplication_INCLUDED
#define Solvane_Tests_Support_OtherApplication_INCLUDED

// Another application on the program's X display, as a person has one
// beside the program: a process and X client of its own (xev, which notes
// every key its window receives), its window at the lower right of the
// screen. The person switches to it through the window manager and types
// there with real X keys; what arrived is read back from its notes. Only
// under a window manager (underWindowManager) with xev and stdbuf at hand
// (isAvailable). Every wait is bounded. GUI thread only; stopped when it
// goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGui/qwindowdefs.h>

namespace solvane {
namespace test {

class OtherApplication
{
public:
    OtherApplication() = default;
    ~OtherApplication();
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;

    /// True where it can run: under a window manager, with xev and stdbuf.
    static bool isAvailable();

    /// Starts it and waits (at most 10 s) until the X server shows its
    /// window. The window manager may make it active as it comes. False
    /// when it did not come.
    bool start();
    /// The person switches to it: the window manager activates it (as a
    /// task bar or Alt+Tab does: it comes to the top) and the person clicks
    /// into it through the X server. Waits (at most 5 s) until the X server
    /// has it active; false when it did not become so.
    bool activate();
    /// True while the X server's active window is its window.
    bool isActive() const;
    /// Types text with real X keys (xdotool's type, through XTest): they go
    /// to the window the X server has active, its own while isActive. The
    /// event loop runs meanwhile (at most 10 s). False when xdotool failed.
    bool type(const QString& text);
    /// The text of every key press its window received so far, in order.
    QString typed() const;
    /// Waits (at most timeoutMs) until typed() ends with text.
    bool waitForTyped(const QString& text, int timeoutMs = 5000) const;
    /// True while it runs (Alt+F4 given to it ends it).
    bool isRunning() const;
    /// Its window's X id; 0 before start.
    WId window() const { return _window; }
    /// Ends it (at most 5 s).
    void stop();

private:
    QString notes() const;

    QTemporaryDir _dir;
    QProcess _process;
    WId _window = 0;
};

} // namespace test
} // namespace solvane

#endif
