/*
 * Gives the program's windows mouse, key, close and activation input, and asks the X server how it
 * sees those windows. Input takes two routes: the post functions queue events in this process
 * through Qt's window system interface, while the x functions start xdotool, whose events come
 * back through the X server and window manager. The queries share one XServer object with its own
 * connection, made at the first question, and answer 0 or false where it cannot be had.
 */
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace solvane {
namespace test {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// A child widget usually has no native window of its own, so the lookup goes through its top-level
// widget, which gets a handle only when its native window is made.
QWindow* windowOf(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    Q_ASSERT_X(window, "postClick/postKey", "the widget's window is not shown");
    return window;
}

/// Runs program to its end, at most 10 s; true when it ended with status 0.
bool runToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False covers a program that could not start as well as one that ran out of time. The second
    // wait gives the killed process time to end before QProcess is destroyed.
    if (!process.waitForFinished(10000))
    {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// A reply of the X server, freed with the C library's free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

/// The tests' own connection to the X server of the program's display, made
/// on first use and kept until the process ends; null without one.
class XServer
{
public:
    static XServer* instance()
    {
        static std::unique_ptr<XServer> server;
        static bool tried = false;
        if (!tried)
        {
            // Set before the attempt, so a failed connection is not tried again at each later
            // question.
            tried = true;
            if (QGuiApplication::platformName() == "xcb")
                server.reset(new XServer);
            // The constructor reports failure only by leaving _connection null. Dropping such an
            // object here lets the query methods use _connection unchecked.
            if (server && !server->_connection)
                server.reset();
        }
        return server.get();
    }

    ~XServer()
    {
        if (_connection)
            xcb_disconnect(_connection);
    }

    WId activeWindow() const
    {
        // The length 1 counts 32-bit units: one window id. A missing property comes back with type
        // None and one of another type without data, so both end in 0 below.
        xcb_get_property_cookie_t cookie =
            xcb_get_property(_connection, 0, _root, _activeWindow, XCB_ATOM_WINDOW, 0, 1);
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(_connection, cookie, nullptr), &std::free);
        if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32
            || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    bool isMarkedForAttention(WId window) const
    {
        // Reads at most 32 atoms; a window without the property counts as not marked.
        xcb_get_property_cookie_t cookie =
            xcb_get_property(_connection, 0, static_cast<xcb_window_t>(window), _state, XCB_ATOM_ATOM, 0, 32);
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(_connection, cookie, nullptr), &std::free);
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
            return false;
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes 4, so 12 bytes are 3 states.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(states, states + count, _demandsAttention) != states + count;
    }

    // An id the server no longer knows gives a null reply, hence false.
    bool isShown(WId window) const
    {
        xcb_get_window_attributes_cookie_t cookie =
            xcb_get_window_attributes(_connection, static_cast<xcb_window_t>(window));
        ReplyPtr<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(_connection, cookie, nullptr), &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    // Works on local variables and fills the fields only once everything has succeeded; each early
    // return closes the connection itself, as the destructor sees only _connection.
    XServer()
    {
        int screen = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screen);
        // xcb_connect returns an object even on failure, and that too must be released with
        // xcb_disconnect.
        if (xcb_connection_has_error(connection))
        {
            xcb_disconnect(connection);
            return;
        }
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // screen comes from the display name: ":0.1" gives 1, so one step leads to the second
        // root. Running out of screens leaves rem at 0, which is refused below.
        for (int i = 0; i < screen && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
        const xcb_atom_t activeWindow = atomOf(connection, "_NET_ACTIVE_WINDOW");
        const xcb_atom_t state = atomOf(connection, "_NET_WM_STATE");
        const xcb_atom_t demandsAttention = atomOf(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
        if (roots.rem == 0 || !activeWindow || !state || !demandsAttention)
        {
            xcb_disconnect(connection);
            return;
        }
        _connection = connection;
        _root = roots.data->root;
        _activeWindow = activeWindow;
        _state = state;
        _demandsAttention = demandsAttention;
    }

    // The 0 for only_if_exists makes the server create a missing atom, so XCB_ATOM_NONE means that
    // the request failed, not that no window manager uses the name.
    static xcb_atom_t atomOf(xcb_connection_t* connection, const char* name)
    {
        ReplyPtr<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* _connection = nullptr;  // owned
    xcb_window_t _root = XCB_WINDOW_NONE;
    // Atom numbers are given out by the server at run time, so they are looked up by name once per
    // connection.
    xcb_atom_t _activeWindow = XCB_ATOM_NONE;
    xcb_atom_t _state = XCB_ATOM_NONE;
    xcb_atom_t _demandsAttention = XCB_ATOM_NONE;
};

} // namespace

void postClick(QWidget* widget, QPoint pos)
{
    // QPoint(0, 0) is the null point, so the top left corner cannot be asked for: it gives the
    // centre, (49, 19) in a 100 by 40 widget.
    if (pos.isNull())
        pos = widget->rect().center();
    QWindow* window = windowOf(widget);
    const QPointF local = widget->mapTo(widget->window(), pos);
    const QPointF global = widget->mapToGlobal(pos);
    // The first button argument is what is held after the event, the second what changed: the
    // press holds the left button, the release holds none.
    QWindowSystemInterface::handleMouseEvent<Queued>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void postKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = windowOf(widget);
    QString text;
    // Key_A becomes "A" and then "a". With Ctrl the text stays empty, except for the keys named
    // here, which are matched first.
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
    // Only queued: the widget gets its close event, and may refuse it, after this returns.
    QWindowSystemInterface::handleCloseEvent<Queued>(windowOf(widget));
}

void postActivation(QWidget* widget)
{
    QWindowSystemInterface::handleWindowActivated<Queued>(windowOf(widget), Qt::ActiveWindowFocusReason);
}

bool windowSystemInputPending()
{
    // Counts everything in Qt's queue, including events that the platform itself put there.
    return QWindowSystemInterface::windowSystemEventsQueued() > 0;
}

bool underWindowManager()
{
    // Any non-empty value of the variable will do, even "0".
    return QGuiApplication::platformName() == "xcb" && !qEnvironmentVariableIsEmpty("SOLVANE_WINDOW_MANAGER")
        && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

bool xKey(const QString& keys)
{
    // Blocks until xdotool ends. QProcess::execute gives a negative number when it cannot start or
    // crashes, so that is false too.
    return QProcess::execute("xdotool", {"key", "--clearmodifiers", keys}) == 0;
}

bool xClick(QWidget* widget, QPoint pos)
{
    if (pos.isNull())
        pos = widget->rect().center();
    return xClickAt(widget->mapToGlobal(pos));
}

bool xClickAt(QPoint global)
{
    // The X server takes the move before the click (both from one client, in
    // order). xdotool's own wait for the move would wait for ever where the
    // pointer is there already.
    return runToEnd("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

QPoint titleBarPoint(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    // With the frame's top at 100 and the window's at 128 the title is 28 high and the point lies
    // at 114. Without a frame the height is 0 and the point falls 2 pixels inside the window.
    const int title = window->geometry().top() - frame.top();
    return QPoint(frame.center().x(), frame.top() + std::max(title / 2, 2));
}

bool xdotoolWhileRunning(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    // qWaitFor runs the event loop between looks at the state; waitForFinished, as in runToEnd,
    // would hold back this program's events until xdotool ended.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
    {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

WId xActiveWindow()
{
    XServer* server = XServer::instance();
    return server ? server->activeWindow() : 0;
}

bool isProgramWindow(WId window)
{
    if (!window)
        return false;
    // Only windows the X server has: asking a window without one for its
    // id would make one.
    for (QWindow* own : QGuiApplication::allWindows())
        if (own->handle() && own->winId() == window)
            return true;
    return false;
}

bool isProgramActiveOnX()
{
    return isProgramWindow(xActiveWindow());
}

QString activeProgramWindowName()
{
    if (!isProgramActiveOnX())
        return QString();
    // Qt learns of an activation through its own events and can lag behind the X server; without
    // an active widget the name falls back to the window's id in hexadecimal.
    QWidget* front = QApplication::activeWindow();
    return front ? QString("%1 \"%2\"").arg(front->metaObject()->className(), front->windowTitle())
                 : QString("window 0x%1").arg(xActiveWindow(), 0, 16);
}

bool isShownOnX(WId window)
{
    XServer* server = XServer::instance();
    return server && window && server->isShown(window);
}

bool isMarkedForAttentionOnX(WId window)
{
    XServer* server = XServer::instance();
    return server && window && server->isMarkedForAttention(window);
}

} // namespace test
} // namespace solvane
