#include "link/SessionStepRunner.h"

#include "gateway/RemoteControl.h"
#include "link/BusyWindow.h"
#include "link/QtExceptionHolder.h"

#include "core/ExceptionMessage.h"
#include "core/ThreadHandOver.h"

#include <QtConcurrent/QtConcurrentRun>

SessionStepRunner& SessionStepRunner::of(RemoteControl& session)
{
    if (auto* runner = session.findChild<SessionStepRunner*>(QString(), Qt::FindDirectChildrenOnly))
        return *runner;
    return *new SessionStepRunner(&session);
}

SessionStepRunner::SessionStepRunner(RemoteControl* session) : QObject(session)
{
    connect(&_watcher, &QFutureWatcherBase::finished, this, &SessionStepRunner::onTaskEnded);
}

SessionStepRunner::~SessionStepRunner()
{
    _watcher.disconnect(this);
    _waitingSteps.clear();
    _waitingActions.clear();
    // The running task uses what the step holds and the session.
    waitForTask();
}

bool SessionStepRunner::isOperationInProgress() const
{
    return _current || _ending > 0 || _holds > 0 || !_waitingSteps.empty();
}

void SessionStepRunner::start(QObject* context, Task task, Finished finished, QWidget* window)
{
    auto step = std::make_unique<Step>();
    step->context = context;
    step->task = std::move(task);
    step->finished = std::move(finished);
    if (window)
        step->busy = std::make_unique<BusyWindow>(window, tr("Waiting for the gateway ..."), BUSY_DIALOG_DELAY_MS);
    if (!_current)
        return launch(std::move(step));
    _waitingSteps.push_back(std::move(step));
    updateRunning();
}

void SessionStepRunner::afterStep(QObject* context, Action action)
{
    if (!isOperationInProgress())
    {
        action();
        return;
    }
    _waitingActions.push_back(WaitingAction{QPointer<QObject>(context), std::move(action)});
}

SessionStepRunner::Hold SessionStepRunner::hold()
{
    ++_holds;
    const QPointer<SessionStepRunner> runner(this);
    return Hold(nullptr, [runner](void*) {
        if (!runner)
            return;
        --runner->_holds;
        // Whoever lets the hold go is still in the middle of its own code.
        QMetaObject::invokeMethod(runner.data(), [runner] {
            if (runner)
                runner->runWaiting();
        }, Qt::QueuedConnection);
    });
}

void SessionStepRunner::launch(std::unique_ptr<Step> step)
{
    _current = std::move(step);
    // Before the task can change the models: whoever shows them takes a
    // snapshot now.
    updateRunning();
    // The task stays with the step, which the runner keeps until the end has
    // been handled: the pool thread only calls it, and what it captured is
    // released on the GUI thread.
    // The hand-over is made known to a thread-sanitized build (see
    // ThreadHandOver.h) at the step itself.
    Step* handed = _current.get();
    mek::handOver(handed);
    _watcher.setFuture(QtConcurrent::run([handed]() -> QVariant {
        mek::takeOver(handed);
        try
        {
            QVariant result = handed->task();
            mek::handOver(handed);
            return result;
        }
        catch (...)
        {
            mek::handOver(handed);
            throw QtExceptionHolder();
        }
    }));
}

void SessionStepRunner::onTaskEnded()
{
    if (!_current)
        return;
    mek::takeOver(_current.get());
    const QFuture<QVariant> ended = _watcher.future();
    std::unique_ptr<Step> step = std::move(_current);
    ++_ending;
    // The window takes input again, and the busy dialog is gone, before
    // what comes next (a box, a dialog, the next step).
    step->busy.reset();
    const QPointer<SessionStepRunner> alive(this);
    if (step->context)
        guarded("Handling the end of a session step", [&] { step->finished(ended); });
    // What the step held (its task's captures, a wait cursor, a
    // continuation) goes now, on this thread.
    step.reset();
    // The session went with its runner meanwhile (its owner deleted it
    // inside a dialog that the end opened): nothing is left to run.
    if (!alive)
        return;
    --_ending;
    runWaiting();
}

void SessionStepRunner::runWaiting()
{
    const QPointer<SessionStepRunner> alive(this);
    while (!_current)
    {
        if (!_waitingSteps.empty())
        {
            std::unique_ptr<Step> next = std::move(_waitingSteps.front());
            _waitingSteps.pop_front();
            if (next->context)
                launch(std::move(next));
            continue;
        }
        if (_waitingActions.empty() || isOperationInProgress())
            break;
        WaitingAction next = std::move(_waitingActions.front());
        _waitingActions.pop_front();
        // The action sees the runner as it is: no step runs. A close it
        // lets through may end the session and its runner (a box it shows
        // runs an event loop): then nothing more is run here.
        updateRunning();
        if (next.context)
            guarded("Running what waited for the session's operation", next.action);
        if (!alive)
            return;
    }
    updateRunning();
}

void SessionStepRunner::guarded(const char* operation, const std::function<void()>& code)
{
    // What goes on after a step reports its own errors; anything that
    // escapes it still must not leave the runner half-way.
    try
    {
        code();
    }
    catch (...)
    {
        mek::logCaught("solvane.link.SessionStepRunner", operation);
    }
}

void SessionStepRunner::updateRunning()
{
    const bool running = _current || _ending > 0 || !_waitingSteps.empty();
    if (running == _running)
        return;
    _running = running;
    emit runningChanged(running);
}

void SessionStepRunner::waitForTask()
{
    try
    {
        _watcher.waitForFinished();
        if (_current)
            mek::takeOver(_current.get());
    }
    catch (...)
    {
        // The error also stays in the task's future for whoever handles its end.
        mek::logCaught("solvane.link.SessionStepRunner", "Waiting for the running session step",
            Poco::Message::PRIO_DEBUG);
    }
}

QVariant SessionStepRunner::resultOf(const QFuture<QVariant>& task)
{
    try
    {
        return task.result();
    }
    catch (const QtExceptionHolder& holder)
    {
        holder.rethrow();
    }
}
