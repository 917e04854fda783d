#include "core/BoxQueue.h"

#include "core/ExceptionMessage.h"
#include "core/KeyboardHolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace mek {

namespace {

// How often the queue looks again while a box is open: a box is answered
// by a person, so a look every few event-loop turns is soon enough.
constexpr int LOOK_AGAIN_MS = 30;

bool isBox(const QWidget* widget)
{
    return widget->isVisible() && widget->isModal()
        && (qobject_cast<const QMessageBox*>(widget) || qobject_cast<const QFileDialog*>(widget)
            || qobject_cast<const QInputDialog*>(widget));
}

} // namespace

BoxQueue::BoxQueue()
{
    _look.setInterval(LOOK_AGAIN_MS);
    connect(&_look, &QTimer::timeout, this, &BoxQueue::runWaiting);
}

BoxQueue& BoxQueue::instance()
{
    // Made on first use on the GUI thread, a child of the application, so
    // that it goes with it.
    static QPointer<BoxQueue> queue;
    if (!queue)
    {
        queue = new BoxQueue;
        queue->setParent(QCoreApplication::instance());
    }
    return *queue;
}

bool BoxQueue::isBoxOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isBox(widget))
            return true;
    return false;
}

void BoxQueue::post(QObject* context, std::function<void()> action)
{
    BoxQueue& queue = instance();
    queue._waiting.push_back(Waiting{QPointer<QObject>(context), std::move(action)});
    queue.runWaiting();
}

void BoxQueue::runWaiting()
{
    // An action's own box runs an event loop, in which this is called again:
    // the next waits until that action has returned.
    if (_running)
        return;
    while (!_waiting.empty())
    {
        if (isBoxOpen())
        {
            _look.start();
            return;
        }
        // Shown now, it would take the keyboard from the application the
        // person works in: it waits for the person's return, and the window
        // asks for their attention meanwhile.
        if (KeyboardHolder::isOtherApplication())
        {
            KeyboardHolder::askForAttention(_waiting.front().context);
            _look.start();
            return;
        }
        Waiting next = std::move(_waiting.front());
        _waiting.pop_front();
        if (!next.context)
            continue;
        _running = true;
        try
        {
            next.action();
        }
        catch (...)
        {
            logCaught("mek.core.BoxQueue", "Running what waited for the open boxes");
        }
        _running = false;
    }
    _look.stop();
}

} // namespace mek
