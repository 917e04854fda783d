#include "link/SessionStepRunner.h"

#include "gateway/RemoteControl.h"
#include "link/QtExceptionHolder.h"

#include "core/ExceptionMessage.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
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
    waitForTask();
}

QFuture<QVariant> SessionStepRunner::launch(Task task)
{
    // A second task would talk to the gateway beside the first.
    waitForTask();
    if (_steps++ == 0)
        emit runningChanged(true);
    _task = QtConcurrent::run([task = std::move(task)]() -> QVariant {
        try
        {
            return task();
        }
        catch (...)
        {
            throw QtExceptionHolder();
        }
    });
    return _task;
}

void SessionStepRunner::start(QObject* context, Task task, Finished finished)
{
    const QFuture<QVariant> future = launch(std::move(task));
    auto* watcher = new QFutureWatcher<QVariant>(this);
    const QPointer<QObject> guard(context);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, guard, finished, future] {
        watcher->deleteLater();
        // Counted out first: the end of the step is handled now, and a step
        // started from it counts on its own.
        endStep();
        if (guard)
            finished(future);
        scheduleActions();
    });
    watcher->setFuture(future);
}

QVariant SessionStepRunner::run(Task task, QWidget* window)
{
    const QFuture<QVariant> future = launch(std::move(task));
    {
        std::shared_ptr<QProgressDialog> busy;
        QTimer showBusy;
        if (window)
        {
            busy = newProgressDialog(tr("Waiting for the gateway ..."), 0, window);
            showBusy.setSingleShot(true);
            connect(&showBusy, &QTimer::timeout, busy.get(), &QWidget::show);
            showBusy.start(BUSY_DIALOG_DELAY_MS);
        }
        QEventLoop loop;
        QFutureWatcher<QVariant> watcher;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        // User input waits for the end of the step: a click meanwhile would
        // start gateway work of its own in the middle of this one.
        if (!future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    endStep();
    scheduleActions();
    return resultOf(future);
}

void SessionStepRunner::runCommand(const std::function<void()>& command, QWidget* window)
{
    run(
        [command] {
            command();
            return QVariant();
        },
        window);
}

void SessionStepRunner::endStep()
{
    if (--_steps == 0)
        emit runningChanged(false);
}

void SessionStepRunner::afterStep(QObject* context, Action action)
{
    if (!isRunning() && _actions.empty())
    {
        action();
        return;
    }
    _actions.push_back({QPointer<QObject>(context), std::move(action)});
    scheduleActions();
}

void SessionStepRunner::scheduleActions()
{
    if (isRunning() || _actions.empty() || _actionsQueued)
        return;
    // From the event loop: after what the caller still does with the step's
    // end (its reports, the next step of a chain).
    _actionsQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        _actionsQueued = false;
        runActions();
    }, Qt::QueuedConnection);
}

void SessionStepRunner::runActions()
{
    while (!isRunning() && !_actions.empty())
    {
        const PendingAction next = _actions.front();
        _actions.pop_front();
        if (next.context)
            next.action();
    }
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

std::shared_ptr<QProgressDialog> SessionStepRunner::newProgressDialog(const QString& label, int maximum, QWidget* parent)
{
    auto dialog = std::shared_ptr<QProgressDialog>(
        new QProgressDialog(label, QString(), 0, maximum, parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
        [](QProgressDialog* shown) {
            shown->hide();
            shown->deleteLater();
        });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setCancelButton(nullptr);
    return dialog;
}
