#ifndef Mek_Core_BoxQueue_INCLUDED
#define Mek_Core_BoxQueue_INCLUDED

// The one door of every box: one box at a time, from every path. Boxes run
// modal (exec) and open an event loop of their own, in which anything else
// may happen: a second box opened from there would stand over the first, in
// the same place, so that a person sees one and answers it while the other
// waits unseen. Every box of the program comes through here, by one of two
// entries:
//
//   post(context, action)  late: what comes after something asynchronous (a
//                          step's end, a launcher's end, a scan's end, a loss
//                          noticed, a timer, a signal from another thread),
//                          and what the program does by itself in its turn
//                          (the program's end asking a document). action
//                          runs now when no box is open and nothing waits
//                          before it, else once every open box has been
//                          answered, in the order posted; it shows its box
//                          itself, and whatever goes on after the answer
//                          goes on inside it (continuation style: nothing
//                          waits in a loop of its own).
//                          It also waits while the person works in another
//                          application (KeyboardHolder): shown then, a box
//                          would take the keyboard there. The window asks
//                          for the person's attention meanwhile, and the box
//                          comes once the person is back. Until it shows, the
//                          program's windows refuse input as they would
//                          behind it: the click that brings the person back
//                          (on Start, say) brings the box and starts nothing
//                          behind it.
//   postQuiet(context, action)
//                          late, for what shows nothing itself (a turn of
//                          the program's end, a close that goes on, a
//                          step's end with nothing to show): in the same
//                          order as post, once no box is open, but it never
//                          waits for the person's return: what the program
//                          does by itself goes on while the person is away.
//                          What such an action finds it has to show, it
//                          posts (or leaves to a post made when it knew).
//   postDialog(context, open)
//                          late, for a modal dialog of the program's own
//                          that is no box (see below): it opens as a box
//                          would, after the open boxes and once the person
//                          is back, but while it is open the boxes of the
//                          queue come over it, as over any window.
//   now(from, show), exec(dialog)
//                          direct: the answer to the person's own click or
//                          key, synchronous, where the caller needs the
//                          answer at once. The box comes at once when no box
//                          is open, or when the person acted inside an open
//                          box (where their input goes while it is open: a
//                          warning of the port settings dialog).
//                          Else it is refused, as input behind a modal box
//                          is: nothing shows, and the caller gets no answer
//                          (Escape's).
//   answerTyped(from, show)
//                          the answer to a value the person typed, taken
//                          when they pressed Enter or when the editor lost
//                          the keyboard (an item view's cell, a line edit's
//                          editingFinished): its error must reach them, and
//                          nobody waits for the answer. It comes at once, as
//                          now, when the person is in the program and no box
//                          stands in front of where they typed; else it
//                          waits as post does: behind the open box, or for
//                          the person's return, the window marked. A value
//                          taken because the program's window lost the
//                          keyboard counts as the person gone, also before
//                          the window manager's word of it has come. Typed
//                          inside an open box, it comes over that box.
//
// What counts as a box: a modal window that waits for the person's answer,
// which nothing but that answer ends: the message boxes, the file dialogs,
// the input dialogs, and the modal dialogs run through exec (the conflict
// editor, About, Language, the port settings, the print dialog). None are:
// progress and busy dialogs and the program's end's waiting dialog (they go
// by themselves, and a box may come over them), and the session's own
// dialogs (the learn-mode display, the Base ID dialog), which are places of
// work: their own boxes come over them by design, through this door too.
// These open through postDialog.
//
// GUI thread only.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace mek {

class BoxQueue : public QObject
{
    Q_OBJECT

public:
    /// Late: runs action now when no box is open and nothing waits, else
    /// once no box is open, after what was posted before; dropped when
    /// context is gone by then. An exception action throws is logged.
    static void post(QObject* context, std::function<void()> action);
    /// Late, for an action that shows no box itself: as post, but it does
    /// not wait while the person works in another application (it still
    /// waits for the open boxes and for what was posted before it).
    static void postQuiet(QObject* context, std::function<void()> action);
    /// Late, for an action that opens a dialog that is no box (a place of
    /// work): as post, but what is posted while it runs does not wait for
    /// it to return (only for the boxes open then).
    static void postDialog(QObject* context, std::function<void()> action);
    /// Direct: runs show (which opens its box modal and returns once it was
    /// answered) now when no box is open, or when from (where the person
    /// acted; null: the widget with the keyboard focus) lies in an open box;
    /// else show does not run. True when it ran.
    static bool now(const QWidget* from, const std::function<void()>& show);
    /// Direct, for a dialog object: marks dialog as a box and runs its exec
    /// through now, from the widget given (null: the dialog's parent).
    /// exec's result, or QDialog::Rejected when refused (a message box
    /// then has no clicked button).
    static int exec(QDialog& dialog, const QWidget* from = nullptr);
    /// The answer to a value the person typed in from (null: the widget
    /// with the keyboard focus): runs show (which opens its box modal) now
    /// when the person is in the program and no box stands in front of
    /// from, else once it may (see above). Never refused; dropped only when
    /// from's window is gone by then.
    static void answerTyped(QWidget* from, std::function<void()> show);

    /// True while a box is open (see above).
    static bool isBoxOpen();
    /// True while something posted waits for its turn.
    static bool isWaiting();

    /// The person's input that Qt keeps from a window behind a modal box
    /// (presses, keys, shortcuts; releases pass: nothing acts on a release
    /// without its press).
    static bool isRefusedInput(QEvent::Type type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> action;
        // An answer to a typed value taken as the program's window lost the
        // keyboard: it waits until a window of the program is active again,
        // or until the window manager tells that the person is elsewhere
        // (from then on its word decides, as for the rest).
        bool untilActive = false;
        // The open box the value was typed in: the answer comes over it.
        QPointer<QWidget> over;
        bool showsBox = true;  // waits for the person's return (post)
        bool keepsDoor = true;  // what comes after waits until it has returned
    };

    BoxQueue();
    static BoxQueue& instance();
    /// A box is open, or one is about to open: something posted runs, or
    /// a direct box is being shown.
    bool isBusy() const;
    /// Whether next may come over the box it was typed in although that box
    /// is open: it is the only box open, and nothing else runs or shows.
    bool comesOverItsBox(const Waiting& next) const;
    void runWaiting();
    /// While what waits, waits for the person's return: the program's
    /// windows refuse input outside the open boxes, as behind a box.
    void refuseInput(bool refuse);

    std::deque<Waiting> _waiting;
    QTimer _look;  // looks again while a box is open
    bool _running = false;  // an action runs (its own box may be open)
    int _showing = 0;  // direct boxes being shown (nested: a box inside a box)
    bool _refusing = false;  // input refused until the box that waits shows
    // The window marked for the box that waits: the window manager takes
    // the mark away as it activates the window, also when the person only
    // passes through it, and then it is asked for again.
    bool _marked = false;
};

} // namespace mek

#endif
