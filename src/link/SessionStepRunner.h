#ifndef Solvane_Link_SessionStepRunner_INCLUDED
#define Solvane_Link_SessionStepRunner_INCLUDED

// The step runner of one gateway session: every operation of the link
// documents that talks to the gateway (the link document's steps, the Base
// ID dialog, the learn-mode display) runs through it, so the GUI thread never
// waits for the bus.
//
// A step is one task on Qt's global thread pool; the task touches no widget.
// Its end reaches the GUI thread through a future watcher, and an error it
// raised travels inside the future (QtExceptionHolder); resultOf throws it
// again there with its own type. Nothing waits in a loop of its own:
//   start(context, task, finished, window)
// returns at once, and finished(the task's future) goes on with the
// operation on the GUI thread once the task has ended: the next step of a
// chain, the outcome on screen, a dialog.
//
// The busy window: while a step waits for its turn or runs, the window given
// to start is busy (BusyWindow): user input to it is refused, not delivered
// later, and after BUSY_DIALOG_DELAY_MS a window-modal busy dialog shows on
// it; both end just before finished runs, so a dialog that finished opens
// never has a busy dialog left behind it. The link document's read and write
// show their own progress dialog from the start instead.
//
// One task at a time, in order: a step started while a task runs waits in
// the queue (the GUI thread goes on meanwhile); one started when no task
// runs, for example from finished as the next step of a chain, starts at
// once.
//
// Between steps: afterStep(context, action) runs action at once when no task
// runs and nothing waits, else in the queue's order, after the running step
// and the steps started from its end. The link document ends a session that
// way (a failed keep-alive, the interface gone), so no step sees its session
// stopped or its port unbound under it, and nothing a step uses is freed
// while it runs.
//
// Threads: GUI thread only; the tasks on pool threads.
// Ownership: one per session, a child QObject of its RemoteControl (of()).
// A finished callback, an action or a step still waiting is dropped once its
// context object is gone (a task that runs goes on to its end). Whoever
// starts tasks that use an object waits for them (waitForTask) before that
// object goes, or lets its tasks hold what they use.

#include <QFuture>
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

    /// How long a step keeps its window busy before the busy dialog shows.
    static constexpr int BUSY_DIALOG_DELAY_MS = 400;

    /// The runner of session, made on first use as its child. GUI thread.
    static SessionStepRunner& of(RemoteControl& session);
    /// Waits for a running task; what waits is dropped.
    ~SessionStepRunner() override;

    /// True from the start of a step until the end of the last one has been
    /// handled on the GUI thread (its finished has returned), with the steps
    /// and actions that wait meanwhile.
    bool isRunning() const { return _running; }

    /// Starts task on the pool, or queues it while another task runs; window
    /// (optional) is busy meanwhile. finished(task's future) runs on the GUI
    /// thread once the task has ended, unless context is gone by then; a
    /// step still waiting when context goes never starts.
    void start(QObject* context, Task task, Finished finished, QWidget* window = nullptr);
    /// Runs action now when no task runs and nothing waits, else in turn
    /// after the running step; dropped when context is gone by then.
    void afterStep(QObject* context, Action action);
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
    struct Entry
    {
        QPointer<QObject> context;
        Task task;  // empty for an action
        Finished finished;
        Action action;
        std::shared_ptr<BusyWindow> busy;
    };

    explicit SessionStepRunner(RemoteControl* session);
    void launch(Entry entry);
    void onTaskEnded(Entry& entry);
    static void guarded(const char* operation, const std::function<void()>& code);
    /// Starts or runs what waits, in order, while no task runs.
    void runWaiting();
    void updateRunning();

    bool _taskRunning = false;
    int _ending = 0;  // ends being handled (finished running)
    bool _running = false;
    QFuture<QVariant> _task;  // the latest task
    std::deque<Entry> _waiting;
};

#endif
