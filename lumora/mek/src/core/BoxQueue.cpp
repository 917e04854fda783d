#include "core/BoxQueue.h"

#include "core/ExceptionMessage.h"
#include "core/KeyboardHolder.h"

#include <Poco/Logger.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

#include <memory>

namespace mek {

namespace {

// How often the queue looks again while a box is open: a box is answered
// by a person, so a look every few event-loop turns is soon enough.
constexpr int LOOK_AGAIN_MS = 30;

// Set on the dialogs that exec runs: they count as boxes while they show.
const char* const BOX_PROPERTY = "mekBox";

bool isBox(const QWidget* widget)
{
    return widget->isVisible() && widget->isModal()
        && (qobject_cast<const QMessageBox*>(widget) || qobject_cast<const QFileDialog*>(widget)
            || qobject_cast<const QInputDialog*>(widget) || widget->property(BOX_PROPERTY).toBool());
}

/// The open box that widget is or lies in (through windows too: a dialog
/// parented to a box is in it), the nearest; null outside every box.
QWidget* boxAround(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->isWindow() && isBox(widget))
            return widget;
    return nullptr;
}

bool liesInABox(const QWidget* widget)
{
    return boxAround(const_cast<QWidget*>(widget)) != nullptr;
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

bool BoxQueue::isWaiting()
{
    return !instance()._waiting.empty();
}

bool BoxQueue::isRefusedInput(QEvent::Type type)
{
    switch (type)
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

bool BoxQueue::eventFilter(QObject* watched, QEvent* event)
{
    // Installed only while a box waits for the person's return. A shortcut
    // goes to its action, not to a widget: refused all the same.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::ApplicationActivate)
        _marked = false;
    if (!_refusing || !isRefusedInput(event->type()))
        return false;
    // A press or a key in the program is the person, back (the window
    // system's active window may not say so: KeyboardHolder): the box comes
    // at once, and the input stays refused. Also an answer to a typed value
    // that waits for a window of the program to become active: with no
    // window manager left to activate one, the press is all that tells.
    if (event->type() != QEvent::Wheel)
    {
        for (Waiting& waiting : _waiting)
            waiting.untilActive = false;
        QMetaObject::invokeMethod(this, &BoxQueue::runWaiting, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride)
        return !isBoxOpen();
    return watched->isWidgetType() && !liesInABox(static_cast<QWidget*>(watched));
}

void BoxQueue::refuseInput(bool refuse)
{
    if (refuse == _refusing)
        return;
    _refusing = refuse;
    // The box comes: a later wait asks for its own mark.
    if (!refuse)
        _marked = false;
    if (refuse)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool BoxQueue::isBusy() const
{
    return _running || _showing > 0 || isBoxOpen();
}

void BoxQueue::post(QObject* context, std::function<void()> action)
{
    BoxQueue& queue = instance();
    queue._waiting.push_back(Waiting{QPointer<QObject>(context), std::move(action), false, nullptr, true});
    queue.runWaiting();
}

void BoxQueue::postQuiet(QObject* context, std::function<void()> action)
{
    BoxQueue& queue = instance();
    queue._waiting.push_back(Waiting{QPointer<QObject>(context), std::move(action), false, nullptr, false});
    queue.runWaiting();
}

void BoxQueue::postDialog(QObject* context, std::function<void()> action)
{
    BoxQueue& queue = instance();
    queue._waiting.push_back(Waiting{QPointer<QObject>(context), std::move(action), false, nullptr, true, false});
    queue.runWaiting();
}

bool BoxQueue::now(const QWidget* from, const std::function<void()>& show)
{
    // While a box is open the person's input reaches only the box in front:
    // an action of theirs outside every box came past it.
    if (isBoxOpen() && !liesInABox(from ? from : QApplication::focusWidget()))
    {
        Poco::Logger::get("mek.core.BoxQueue").information("A box was refused: another box is open");
        return false;
    }
    // Counted while it shows: what is posted meanwhile waits for it, also
    // before its window is up.
    BoxQueue& queue = instance();
    ++queue._showing;
    const std::shared_ptr<void> shown(nullptr, [&queue](void*) { --queue._showing; });
    show();
    return true;
}

int BoxQueue::exec(QDialog& dialog, const QWidget* from)
{
    dialog.setProperty(BOX_PROPERTY, true);
    int result = QDialog::Rejected;
    now(from ? from : dialog.parentWidget(), [&] { result = dialog.exec(); });
    return result;
}

void BoxQueue::answerTyped(QWidget* from, std::function<void()> show)
{
    if (!from)
        from = QApplication::focusWidget();
    // Taken as the program's window lost the keyboard (an editor commits on
    // its focus out): the window where it was typed shows, and no window of
    // the program is active. The person went elsewhere, also while the
    // window manager's word of it is still on its way.
    const bool windowLeft = from && from->window()->isVisible() && !QApplication::activeWindow();
    QWidget* over = boxAround(from);
    BoxQueue& queue = instance();
    // A box about to show counts as one in front (its activation may be
    // what took the value).
    if (!windowLeft && !KeyboardHolder::isOtherApplication() && (over || !queue.isBusy()))
    {
        now(from, show);
        return;
    }
    // Waits like a late box, so that the error is told, not refused.
    QObject* context = from ? static_cast<QObject*>(from->window()) : QCoreApplication::instance();
    queue._waiting.push_back(Waiting{QPointer<QObject>(context), std::move(show), windowLeft, over});
    queue.runWaiting();
}

bool BoxQueue::comesOverItsBox(const Waiting& next) const
{
    // Its own box shows through the door (one direct box counted).
    if (!next.over || !isBox(next.over) || _running || _showing > 1)
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != next.over && isBox(widget))
            return false;
    return true;
}

void BoxQueue::runWaiting()
{
    // An action's own box runs an event loop, in which this is called again:
    // the next waits until that action has returned.
    if (_running)
        return;
    while (!_waiting.empty())
    {
        if (isBusy() && !comesOverItsBox(_waiting.front()))
        {
            _look.start();
            return;
        }
        // What went shows nothing: it is not waited for.
        if (!_waiting.front().context)
        {
            _waiting.pop_front();
            continue;
        }
        // Shown now, a box would take the keyboard from the application the
        // person works in: it waits for the person's return, and the window
        // asks for their attention meanwhile. What shows nothing goes on;
        // what comes after a box that waits waits behind it, in order.
        const bool elsewhere = KeyboardHolder::isOtherApplication();
        if (elsewhere)
            for (Waiting& waiting : _waiting)
                waiting.untilActive = false;
        const Waiting& front = _waiting.front();
        if (front.showsBox && (elsewhere || (front.untilActive && !QApplication::activeWindow())))
        {
            // The mark stays until the window is active; asked again once
            // it went, and while the program still has its window active
            // (the person's leave not heard yet).
            if (!_marked)
                _marked = KeyboardHolder::askForAttention(_waiting.front().context);
            refuseInput(true);
            _look.start();
            return;
        }
        Waiting next = std::move(_waiting.front());
        _waiting.pop_front();
        if (!next.context)
            continue;
        // The box (if any) comes now, and refuses input behind it itself.
        refuseInput(false);
        // A dialog that is no box is a place of work: the boxes that come
        // while it is open come over it.
        _running = next.keepsDoor;
        // What waits behind it comes over it: nothing else may look again
        // while it runs (no new post need come).
        if (!next.keepsDoor)
            _look.start();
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
    refuseInput(false);
    _look.stop();
}

} // namespace mek
