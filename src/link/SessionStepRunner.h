#ifndef Solvane_Link_SessionStepRunner_INCLUDED
#define Solvane_Link_SessionStepRunner_INCLUDED

// The step runner of one gateway session: every operation of the link
// documents that talks to the gateway (the link document's steps, the Base
// ID dialog, the learn-mode display) runs through it, so the GUI thread never
// waits for the bus.
//
// A step is one task on Qt's global thread pool; the task touches no widget.
// Its end reaches the GUI thread through a future watcher, and an error it
// raised travels inside the future (QtExceptionHolder) and is thrown again
// there with its own type. Two ways to wait for a step:
//   start(context, task, finished)  returns at once; finished runs on the GUI
//                                   thread when the task has ended (the link
//                                   document's reading chain, behind its
//                                   progress dialog)
//   run(task, window)               waits in a local event loop that paints,
//                                   runs timers and delivers queued signals but
//                                   holds user input back until the step has
//                                   ended; a window-modal busy dialog shows on
//                                   window when the step takes longer than a
//                                   moment; returns the task's result or throws
//                                   what it threw (write, Base ID, learn mode);
//                                   the window system's close still arrives
//                                   there, so a document refuses it while a
//                                   step of its session runs
// One task at a time: a step begun while another's task still runs (from an
// event delivered during that one) first waits for it.
//
// Between steps: afterStep(context, action) runs action at once when no step
// runs, else once the running step and any step started from its end have
// ended. The link document ends a session that way (a failed keep-alive, the
// interface gone), so no step sees its session stopped or its port released
// under it, and nothing a step uses is freed while it runs.
//
// Threads: GUI thread only; the tasks on pool threads.
// Ownership: one per session, a child QObject of its RemoteControl (of());
// a finished callback or an action is dropped once its context object is
// gone. Whoever starts tasks that use an object waits for them (waitForTask)
// before that object goes.

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class RemoteControl;

class SessionStepRunner : public QObject
{
    Q_OBJECT

public:
    using Task = std::function<QVariant()>;
    using Finished = std::function<void(const QFuture<QVariant>& task)>;
    using Action = std::function<void()>;

    /// How long a step of run() goes before its busy dialog shows.
    static constexpr int BUSY_DIALOG_DELAY_MS = 400;

    /// The runner of session, made on first use as its child. GUI thread.
    static SessionStepRunner& of(RemoteControl& session);
    /// Waits for a running task.
    ~SessionStepRunner() override;

    /// True from the start of a step until its end has been handled on the
    /// GUI thread (finished has returned, run returns).
    bool isRunning() const { return _steps > 0; }

    /// Starts task on the pool and returns. finished(task's future) runs on
    /// the GUI thread once the task has ended, unless context is gone by
    /// then; resultOf gives the task's result there.
    void start(QObject* context, Task task, Finished finished);
    /// Runs task on the pool and waits for its end (see the map above);
    /// without window no dialog shows. The task's result, or what it threw.
    QVariant run(Task task, QWidget* window = nullptr);
    /// run for a command without result.
    void runCommand(const std::function<void()>& command, QWidget* window = nullptr);
    /// Runs action now when no step runs, else after the running steps (in
    /// the order given); dropped when context is gone by then.
    void afterStep(QObject* context, Action action);
    /// Blocks until a running task has ended (its end is still handled
    /// later, through the event loop); for the destructor of what the task uses.
    void waitForTask();

signals:
    /// When the first step starts (true) and when no step runs any more (false).
    void runningChanged(bool running);

public:
    /// The result of an ended task; throws what the task threw.
    static QVariant resultOf(const QFuture<QVariant>& task);
    /// A window-modal progress dialog from 0 to maximum (0: a busy
    /// indicator) with title and system-menu hints and no cancel button, not
    /// shown yet. Releasing it hides it at once and deletes it from the
    /// event loop (a modal dialog may be released inside its own setValue).
    static std::shared_ptr<QProgressDialog> newProgressDialog(const QString& label, int maximum, QWidget* parent);

private:
    struct PendingAction
    {
        QPointer<QObject> context;
        Action action;
    };

    explicit SessionStepRunner(RemoteControl* session);
    QFuture<QVariant> launch(Task task);
    /// Counts a step out once its end is being handled.
    void endStep();
    /// Queues the pending actions for the event loop once no step runs.
    void scheduleActions();
    void runActions();

    int _steps = 0;
    QFuture<QVariant> _task;  // the latest task
    std::deque<PendingAction> _actions;
    bool _actionsQueued = false;
};

#endif
