#ifndef Mek_Core_BoxQueue_INCLUDED
#define Mek_Core_BoxQueue_INCLUDED

// One box at a time. Boxes run modal (exec) and open an event loop of their
// own, in which anything else may happen: a second box opened from there
// would stand over the first, in the same place, so that a person sees one
// and answers it while the other waits unseen. What shows a box that is not
// the direct answer to the person's own action (a loss told, a document
// asked in its turn while the program ends) goes through the queue instead:
// it runs now when no box is open and nothing waits before it, else once
// every open box has been answered, in the order posted. It also waits while
// the person works in another application (KeyboardHolder): shown then, a
// box would take the keyboard there. Its window asks for the person's
// attention meanwhile, and it comes once the person is back.
//
// A box here is a message box, a file dialog or an input dialog, shown
// modal. Progress and busy dialogs are none: they go by themselves, and a
// box may come over them; so are the session's own dialogs (the learn-mode
// display, the Base ID dialog), inside which their steps show boxes.
//
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace mek {

class BoxQueue : public QObject
{
    Q_OBJECT

public:
    /// Runs action now when no box is open and nothing waits, else once no
    /// box is open, after what was posted before; dropped when context is
    /// gone by then.
    static void post(QObject* context, std::function<void()> action);
    /// True while a box is open (see above).
    static bool isBoxOpen();

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    BoxQueue();
    static BoxQueue& instance();
    void runWaiting();

    std::deque<Waiting> _waiting;
    QTimer _look;  // looks again while a box is open
    bool _running = false;  // an action runs (its own box may be open)
};

} // namespace mek

#endif
