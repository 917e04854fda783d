#include "support/WindowSystemInput.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

namespace solvane {
namespace test {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

QWindow* windowOf(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    Q_ASSERT_X(window, "postClick/postKey", "the widget's window is not shown");
    return window;
}

} // namespace

void postClick(QWidget* widget, QPoint pos)
{
    if (pos.isNull())
        pos = widget->rect().center();
    QWindow* window = windowOf(widget);
    const QPointF local = widget->mapTo(widget->window(), pos);
    const QPointF global = widget->mapToGlobal(pos);
    QWindowSystemInterface::handleMouseEvent<Queued>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void postKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = windowOf(widget);
    QString text;
    if (key == Qt::Key_Space)
        text = " ";
    else if (key == Qt::Key_Escape)
        text = QString(QChar(0x1B));
    else if (key == Qt::Key_Return)
        text = "\r";
    else if (key == Qt::Key_Tab)
        text = "\t";
    else if (key == Qt::Key_Backspace)
        text = "\b";
    else if (key == Qt::Key_Delete)
        text = QString(QChar(0x7F));
    else if (!(modifiers & Qt::ControlModifier))
        text = QKeySequence(key).toString().toLower();
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, modifiers, text);
}

void postClose(QWidget* widget)
{
    QWindowSystemInterface::handleCloseEvent<Queued>(windowOf(widget));
}

void postActivation(QWidget* widget)
{
    QWindowSystemInterface::handleWindowActivated<Queued>(windowOf(widget), Qt::ActiveWindowFocusReason);
}

bool windowSystemInputPending()
{
    return QWindowSystemInterface::windowSystemEventsQueued() > 0;
}

bool underWindowManager()
{
    return QGuiApplication::platformName() == "xcb" && !qEnvironmentVariableIsEmpty("SOLVANE_WINDOW_MANAGER")
        && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

bool xKey(const QString& keys)
{
    return QProcess::execute("xdotool", {"key", "--clearmodifiers", keys}) == 0;
}

} // namespace test
} // namespace solvane
