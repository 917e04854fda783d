#include "link/BusyWindow.h"

#include "link/StepProgressDialog.h"

#include "core/BoxQueue.h"
#include "core/KeyboardHolder.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// How often the busy dialog looks whether the person is back.
constexpr int LOOK_AGAIN_MS = 100;

} // namespace

BusyWindow::BusyWindow(QWidget* window, const QString& label, int delayMs)
    : _window(window ? window->window() : nullptr), _label(label)
{
    qApp->installEventFilter(this);
    _showDialog.setSingleShot(true);
    connect(&_showDialog, &QTimer::timeout, this, &BusyWindow::showDialog);
    if (_window)
        _showDialog.start(delayMs);
}

BusyWindow::~BusyWindow()
{
    qApp->removeEventFilter(this);
    _showDialog.stop();
    _dialog.reset();
}

void BusyWindow::showDialog()
{
    if (!_window)
        return;
    // A modal dialog shown while the person works in another application
    // would take the keyboard there: it shows once the person is back.
    if (mek::KeyboardHolder::isOtherApplication())
    {
        _showDialog.start(LOOK_AGAIN_MS);
        return;
    }
    _dialog = StepProgressDialog::make(_label, 0, _window);
    _dialog->show();
}

bool BusyWindow::isInWindow(QObject* receiver) const
{
    if (!_window)
        return false;
    if (auto* window = qobject_cast<QWindow*>(receiver))
    {
        for (QWidget* topLevel : QApplication::topLevelWidgets())
            if (topLevel->windowHandle() == window)
                return isInWindow(topLevel);
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return false;
    // A dock widget the user floated out of the window is a window of its
    // own, but still part of the busy one.
    for (QWidget* window = widget->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
    {
        if (window == _window)
            return true;
        if (!qobject_cast<QDockWidget*>(window))
            return false;
    }
    return false;
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!mek::BoxQueue::isRefusedInput(event->type()) || !isInWindow(watched))
        return false;
    // Accepted, the override keeps the key from the shortcuts (QShortcut
    // and QAction are no widgets of the window); the key press that follows
    // is refused here.
    event->accept();
    return true;
}
