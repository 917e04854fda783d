#include "link/SessionStepRunner.h"

#include "gateway/RemoteControl.h"
#include "link/BusyWindow.h"
#include "link/QtExceptionHolder.h"

#include "core/ExceptionMessage.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

SessionStepRunner& SessionStepRunner::of(RemoteControl& session)
{
    if (auto* runner = session.findChild<SessionStepRunner*>(QString(), Qt::FindDirectChildrenOnly))
        return *runner;
    return *new SessionStepRunner(&session);
}

SessionStepRunner::SessionStepRunner(RemoteControl* session) : QObject(session)
{
}

SessionStepRunner::~SessionStepRunner()
{
    _waiting.clear();
    waitForTask();
}

void SessionStepRunner::start(QObject* context, Task task, Finished finished, QWidget* window)
{
    Entry entry{QPointer<QObject>(context), std::move(task), std::move(finished), Action(), nullptr};
    if (window)
        entry.busy = std::make_shared<BusyWindow>(window, tr("Waiting for the gateway ..."), BUSY_DIALOG_DELAY_MS);
    if (!_taskRunning)
        return launch(std::move(entry));
    _waiting.push_back(std::move(entry));
    updateRunning();
}

void SessionStepRunner::afterStep(QObject* context, Action action)
{
    if (!_taskRunning && _waiting.empty())
    {
        action();
        return;
    }
    _waiting.push_back(Entry{QPointer<QObject>(context), Task(), Finished(), std::move(action), nullptr});
    updateRunning();
}

void SessionStepRunner::launch(Entry entry)
{
    _taskRunning = true;
    // Before the task can change the models: whoever shows them takes a
    // snapshot now.
    updateRunning();
    _task = QtConcurrent::run([task = entry.task]() -> QVariant {
        try
        {
            return task();
        }
        catch (...)
        {
            throw QtExceptionHolder();
        }
    });
    auto* watcher = new QFutureWatcher<QVariant>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, entry = std::move(entry)]() mutable {
        watcher->deleteLater();
        onTaskEnded(entry);
    });
    watcher->setFuture(_task);
}

void SessionStepRunner::onTaskEnded(Entry& entry)
{
    const QFuture<QVariant> ended = _task;
    _taskRunning = false;
    ++_ending;
    // The window takes input again, and the busy dialog is gone, before
    // what comes next (a box, a dialog, the next step).
    entry.busy.reset();
    if (entry.context)
        guarded("Handling the end of a session step", [&] { entry.finished(ended); });
    // What finished held (a wait cursor, a continuation) goes now, not with
    // the watcher.
    entry.finished = Finished();
    --_ending;
    runWaiting();
    updateRunning();
}

void SessionStepRunner::runWaiting()
{
    while (!_taskRunning && !_waiting.empty())
    {
        Entry next = std::move(_waiting.front());
        _waiting.pop_front();
        if (!next.context)
            continue;
        if (next.task)
            launch(std::move(next));
        else
            guarded("Running what waited for the session's steps", next.action);
    }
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
    const bool running = _taskRunning || _ending > 0 || !_waiting.empty();
    if (running == _running)
        return;
    _running = running;
    emit runningChanged(running);
}

void SessionStepRunner::waitForTask()
{
    try
    {
        _task.waitForFinished();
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
