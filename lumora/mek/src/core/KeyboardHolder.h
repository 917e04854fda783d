#ifndef Mek_Core_KeyboardHolder_INCLUDED
#define Mek_Core_KeyboardHolder_INCLUDED

// Which application the person works in, as the window system tells it.
// The program never takes the keyboard from another application by itself:
// it makes one of its windows active again (after a box or a dialog went),
// and shows what it shows by itself (a loss told, a step's error, the busy
// dialog), only while the person is not elsewhere. On X the window manager
// names the active window on the root window (_NET_ACTIVE_WINDOW), which is
// followed as it changes:
//
//   active window            the person is
//   one of the program's     in the program
//   another client's         in another application
//   none                     where the last active window was: a window of
//                            the program that went leaves the keyboard to
//                            nobody, and the program may take it back
//
// The active window counts only while the window manager that names it
// runs (its _NET_SUPPORTING_WM_CHECK window lives): one that ended leaves
// the property naming the window that was active then. A window that holds
// one of the program's windows (the window manager's frame) is the
// program's. And the person's own press or key on a window of the program
// places them in the program, whatever the property says, until it changes.
//
// Where the window system does not tell (no X display, as offscreen; no
// window manager, or one that names no active window or has ended), the
// person counts as in the program, and the program acts as it did before it
// looked.
//
// Shown while the person is elsewhere, a modal window of the program would
// take the keyboard all the same (Qt asks the window manager to activate
// every modal window it maps), so what waits for the person asks for their
// attention instead (askForAttention): the window manager marks the window
// (task bar, window list) until it becomes active.
//
// GUI thread only.

class QObject;

namespace mek {

class KeyboardHolder
{
public:
    /// Starts following the window system's active window (at the latest on
    /// the first question below). Call once the application runs.
    static void follow();

    /// True while the person works in another application (see the table
    /// above); false where the window system does not tell.
    static bool isOtherApplication();

    /// Marks the window of context (every shown window of the program when
    /// context is no shown widget) as wanting the person's attention until
    /// it becomes active; nothing for a window that is active. False when
    /// nothing was marked: the window is still active as far as the program
    /// has heard (the window system's word that the person left may still
    /// be on its way), so ask again later.
    static bool askForAttention(QObject* context);
};

} // namespace mek

#endif
