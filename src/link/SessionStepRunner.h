#ifndef Solvane_Link_SessionStepRunner_INCLUDED
#define Solvane_Link_SessionStepRunner_INCLUDED

// The step runner of one gateway session: every operation of the link
// documents that talks to the gateway (the link document's steps, the Base
// ID dialog, the learn-mode display) runs through it, so the GUI thread never
// waits for the bus.
//
// A step is one task on Qt's global thread pool; the task touches no widget.
// Its end reaches the GUI thread through the runner's future watcher, and an
// error it raised travels inside the future (QtExceptionHolder); resultOf
// throws it again there with its own type. Nothing waits in a loop of its own:
//   start(context, task, finished, window)
// returns at once, and finished(the task's future) goes on with the
// operation on the GUI thread once the task has ended: the next step of a
// chain, the outcome on screen, a question, a dialog.
//
// The busy window: while a step waits for its turn or runs, the window given
// to start is busy (BusyWindow): user input to it is refused, not delivered
// later, and after BUSY_DIALOG_DELAY_MS a window-modal busy dialog shows on
// it; both end just before finished runs, so a dialog that finished opens
// never has a busy dialog left behind it. The link document's read and write
// show their own progress dialog from the start instead.
//
// Steps run one at a time, in the order they were started: a step started
// while a task runs waits in the queue (the GUI thread goes on meanwhile);
// one started when no task runs starts at once.
//
// Operations and what waits for them. An operation is what one action of
// the user sets going: its steps, the handling of their ends (finished, with
// the questions, boxes and dialogs it opens, and everything that runs inside
// those, such as the learn-mode display with its own steps) and the
// questions asked between two of its steps (hold()). Questions and dialogs
// run modal (exec), so other events are handled meanwhile; what must not
// happen in the middle of an operation waits for its end instead:
//   afterStep(context, action)
// runs action at once when no operation is in progress, else once the
// running operation has ended: no task runs or waits, no finished runs and
// no hold is kept. The link document ends a session that way (a failed
// keep-alive, the interface gone, the document closed), so no step sees its
// session stopped or its port unbound under it, and no question of an
// operation is answered into a session that was ended meanwhile: the
// operation's own code finds the session still there and decides (the link
// document drops the rest of an operation whose session is being ended).
//
// Threads: GUI thread only; the tasks on pool threads.
// Ownership: one per session, a child QObject of its RemoteControl (of()),
// which deletes it first when it goes (the runner then waits for a task that
// still runs: it uses the session). The runner owns what it is given: the
// running step's task, finished callback and busy window until that step's
// end has been handled (then they are released, on the GUI thread), the
// waiting steps and actions until they run. None of them may own the
// session (a shared pointer to it would make the session own itself through
// its runner): they reach it by plain pointer, or through their context. A
// finished callback, an action or a step still waiting is dropped once its
// context object is gone (a task that runs goes on to its end).

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>

class BusyWindow;
class QWidget;
class RemoteControl;

class SessionStepRunner : public QObject
{
    Q_OBJECT

public:
    using Task = std::function<QVariant()>;
    using Finished = std::function<void(const QFuture<QVariant>& task)>;
    using Action = std::function<void()>;
    /// Keeps an operation in progress while it lives (hold()).
    using Hold = std::shared_ptr<void>;

    /// How long a step keeps its window busy before the busy dialog shows.
    static constexpr int BUSY_DIALOG_DELAY_MS = 400;

    /// The runner of session, made on first use as its child. GUI thread.
    static SessionStepRunner& of(RemoteControl& session);
    /// Waits for a running task; what waits is dropped.
    ~SessionStepRunner() override;

    /// True from the start of a step until the end of the last one has been
    /// handled on the GUI thread (its finished has returned), with the steps
    /// that wait meanwhile.
    bool isRunning() const { return _running; }
    /// True while an operation is in progress: a step runs or waits, a
    /// finished runs, or a hold is kept.
    bool isOperationInProgress() const;

    /// Starts task on the pool, or queues it while another task runs; window
    /// (optional) is busy meanwhile. finished(task's future) runs on the GUI
    /// thread once the task has ended, unless context is gone by then; a
    /// step still waiting when context goes never starts.
    void start(QObject* context, Task task, Finished finished, QWidget* window = nullptr);
    /// Runs action now when no operation is in progress, else once the
    /// running operation has ended; dropped when context is gone by then.
    void afterStep(QObject* context, Action action);
    /// Keeps the operation in progress while the returned hold lives: for a
    /// question asked before an operation's first step or between two of
    /// its steps outside a finished. What waited runs once the last hold goes
    /// (from the event loop, not inside the code that let it go).
    Hold hold();
    /// Blocks until a running task has ended (its end is still handled
    /// later, through the event loop); for the destructor of what the task uses.
    void waitForTask();

    /// The result of an ended task; throws what the task threw.
    static QVariant resultOf(const QFuture<QVariant>& task);

signals:
    /// When the first step starts (true) and when the last one's end has
    /// been handled (false).
    void runningChanged(bool running);

private:
    struct Step
    {
        QPointer<QObject> context;
        Task task;
        Finished finished;
        std::unique_ptr<BusyWindow> busy;
    };
    struct WaitingAction
    {
        QPointer<QObject> context;
        Action action;
    };

    explicit SessionStepRunner(RemoteControl* session);
    void launch(std::unique_ptr<Step> step);
    void onTaskEnded();
    static void guarded(const char* operation, const std::function<void()>& code);
    /// Starts the next step while no task runs; runs the waiting actions
    /// once no operation is in progress.
    void runWaiting();
    void updateRunning();

    QFutureWatcher<QVariant> _watcher;
    std::unique_ptr<Step> _current;  // the running step, until its end was handled
    int _ending = 0;  // ends being handled (finished running)
    int _holds = 0;
    bool _running = false;
    std::deque<std::unique_ptr<Step>> _waitingSteps;
    std::deque<WaitingAction> _waitingActions;
};

#endif
