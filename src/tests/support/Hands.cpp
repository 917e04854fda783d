/*
 * Gives clicks, keys and close requests to the program by one of two routes, fixed for each object
 * by _throughX: input through the X server, or events posted to Qt's queue. click, clickTitleBar
 * and close first make sure that the window has an X id, whatever the route, and then branch.
 * Closing through X uses an xcb connection of its own, opened at the first such call and shared by
 * later ones.
 */
#include "support/Hands.h"

#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace solvane {
namespace test {

namespace {

/// The request to the window manager to close a window, as a task bar
/// sends it: the manager then asks the window itself (WM_DELETE_WINDOW), as
/// it does for the close button of the window's title bar.
bool askWindowManagerToClose(WId window)
{
    static xcb_connection_t* connection = nullptr;  // owned, kept until the process ends
    static xcb_window_t root = XCB_WINDOW_NONE;
    static xcb_atom_t closeWindow = XCB_ATOM_NONE;
    if (!connection)
    {
        int screen = 0;
        xcb_connection_t* made = xcb_connect(nullptr, &screen);
        // xcb_connect hands back an object even when it fails, so the failure is asked for
        // separately and the object still has to be disconnected.
        if (xcb_connection_has_error(made))
        {
            xcb_disconnect(made);
            return false;
        }
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(made));
        // Steps to the display's default screen: for DISPLAY=:0.1 screen is 1 and the loop
        // advances once. rem is 0 if the list ends first.
        for (int i = 0; i < screen && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
        const char name[] = "_NET_CLOSE_WINDOW";
        // Without its terminating zero the name is 17 bytes long. xcb allocates replies with
        // malloc, hence free as the deleter.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(made, xcb_intern_atom(made, 0, sizeof name - 1, name), nullptr), &std::free);
        if (roots.rem == 0 || !atom)
        {
            xcb_disconnect(made);
            return false;
        }
        // The statics are set only after every step succeeded, so after a failure connection is
        // still null and the next call tries again.
        connection = made;
        root = roots.data->root;
        closeWindow = atom->atom;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = closeWindow;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // source: a person's tool (pager, task bar)
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    // A round trip: the X server has the request when this returns.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // True tells only that the connection held; the window may still refuse to close.
    return !xcb_connection_has_error(connection);
}

/// The X id of widget's window; 0 while the X server has none.
WId xWindowOf(QWidget* widget)
{
    QWindow* handle = widget->window()->windowHandle();
    // winId() would create the native window where there is none, so the platform handle is tested
    // first.
    return handle && handle->handle() ? handle->winId() : 0;
}

} // namespace

bool Hands::click(QWidget* widget, QPoint pos)
{
    if (!widget || !widget->isVisible() || !xWindowOf(widget))
        return false;
    if (!_throughX)
    {
        postClick(widget, pos);
        return true;
    }
    return xClick(widget, pos);
}

bool Hands::clickAt(QPoint global)
{
    return _throughX && xClickAt(global);
}

bool Hands::clickTitleBar(QWidget* window)
{
    if (!window || !window->isVisible() || !xWindowOf(window))
        return false;
    // A frame that starts above the contents has a title bar, for example frame top 0 and contents
    // top 28. Posted events reach only Qt's widgets, so that route takes the menu bar.
    if (_throughX && window->frameGeometry().top() < window->geometry().top())
        return clickAt(titleBarPoint(window));
    auto* main = qobject_cast<QMainWindow*>(window);
    QMenuBar* bar = main ? main->menuBar() : nullptr;
    if (!bar || !bar->isVisible())
        return false;
    const QPoint end(bar->width() - 5, bar->height() / 2);
    if (!_throughX)
    {
        postClick(bar, end);
        return true;
    }
    return clickAt(bar->mapToGlobal(end));
}

bool Hands::key(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* fallback)
{
    if (_throughX)
        return xKey(xKeyName(key, modifiers));
    QWidget* target = QApplication::activeWindow();
    if (!target)
        target = fallback;
    if (!target || !xWindowOf(target))
        return false;
    postKey(target, key, modifiers);
    return true;
}

bool Hands::close(QWidget* widget)
{
    const WId window = widget ? xWindowOf(widget) : 0;
    if (!window)
        return false;
    if (!_throughX)
    {
        postClose(widget);
        return true;
    }
    return askWindowManagerToClose(window);
}

bool Hands::pending() const
{
    return !_throughX && windowSystemInputPending();
}

QString Hands::xKeyName(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QString name;
    if (modifiers & Qt::ControlModifier)
        name += "ctrl+";
    if (modifiers & Qt::AltModifier)
        name += "alt+";
    if (modifiers & Qt::ShiftModifier)
        name += "shift+";
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return name + QString("F%1").arg(key - Qt::Key_F1 + 1);
    // The letter stays lower case even with shift, which has its own prefix: Key_S with Ctrl and
    // Shift gives "ctrl+shift+s".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return name + QChar('a' + (key - Qt::Key_A));
    switch (key)
    {
    case Qt::Key_Return:
        return name + "Return";
    case Qt::Key_Escape:
        return name + "Escape";
    case Qt::Key_Tab:
        return name + "Tab";
    case Qt::Key_Space:
        return name + "space";
    default:
        return name + QString("0x%1").arg(static_cast<int>(key), 0, 16);
    }
}

} // namespace test
} // namespace solvane
