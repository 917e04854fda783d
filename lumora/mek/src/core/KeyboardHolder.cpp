#include "core/KeyboardHolder.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace mek {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

/// The window manager's active window, read on the program's own X
/// connection (Qt's), and who had it last: every change of it on the root
/// window passes through here (the connection hears the root window's
/// property changes), so that a window of the program that went and left
/// the keyboard to nobody is told from another application that had it.
///
/// The property is only as true as the window manager that keeps it: one
/// that ended (crashed, stopped) leaves it naming the window that was
/// active then, for ever. It counts only while a window manager runs that
/// names it: the root window's _NET_SUPPORTING_WM_CHECK names a window that
/// exists and names itself the same way (the window manager's own, which
/// goes with it); else the window system does not tell, as with no window
/// manager at all, until one runs again. A window the property names that
/// holds one of the program's windows (a frame) is the program's. And the
/// person's own press or key on a window of the program (the X server's,
/// so a real one) places them in the program whatever the property says,
/// until it changes again: a property the watch cannot place (another X
/// screen's, a window manager's that misses a click) never keeps the person
/// out of the program they click in.
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    enum class Holder
    {
        Program,
        Other,
        Unknown,
    };

    /// Made on first use; null where the window system does not tell.
    static ActiveWindowWatch* instance();

    /// Who holds the keyboard now, as the table in the header says.
    Holder holder();

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    ActiveWindowWatch(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow,
        xcb_atom_t supportingCheck);
    /// Reads the active window and notes who had it, when anybody.
    void look();
    /// The window that window's _NET_SUPPORTING_WM_CHECK names; none when
    /// it names none or window does not exist.
    xcb_window_t checkWindowOf(xcb_window_t window);
    /// True while a window manager that names the active window runs.
    bool isWindowManagerRunning();
    /// Whose window is: the program's (its own, or one that holds one of
    /// its windows) or another client's. Asked once for each active window.
    Holder placeOf(xcb_window_t window);
    bool isOwnId(xcb_window_t window) const { return (window & ~_idMask) == _idBase; }
    /// True for a press of a key, a button or a touch that the X server
    /// delivers to a window of the program.
    bool isPersonsPress(const xcb_generic_event_t* event) const;

    xcb_connection_t* _connection;  // Qt's, not owned
    xcb_window_t _root;
    xcb_atom_t _activeWindow;
    xcb_atom_t _supportingCheck;
    uint8_t _inputOpcode = 0;  // XInput's events; 0 where the server has none
    // The ids of the windows this connection makes: base | (n & mask).
    uint32_t _idBase;
    uint32_t _idMask;
    bool _named = false;  // a running window manager names an active window
    xcb_window_t _active = XCB_WINDOW_NONE;
    // Whose the active window is, asked once for each window named.
    xcb_window_t _placed = XCB_WINDOW_NONE;
    Holder _placedHolder = Holder::Unknown;
    // The person pressed or typed in the program since the property last
    // changed.
    bool _pressed = false;
    Holder _last = Holder::Unknown;
};

ActiveWindowWatch* ActiveWindowWatch::instance()
{
    static QPointer<ActiveWindowWatch> watch;
    static bool tried = false;
    if (tried || !qApp)
        return watch.data();
    tried = true;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (QGuiApplication::platformName() != "xcb" || !native)
        return nullptr;
    auto* connection = static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
    const auto root =
        static_cast<xcb_window_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("rootwindow")));
    if (!connection || root == XCB_WINDOW_NONE)
        return nullptr;
    // Made when missing: a window manager that starts later uses the same.
    const auto atomOf = [connection](const char* name) {
        ReplyPtr<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t activeWindow = atomOf("_NET_ACTIVE_WINDOW");
    const xcb_atom_t supportingCheck = atomOf("_NET_SUPPORTING_WM_CHECK");
    if (activeWindow == XCB_ATOM_NONE || supportingCheck == XCB_ATOM_NONE)
        return nullptr;
    watch = new ActiveWindowWatch(connection, root, activeWindow, supportingCheck);
    return watch.data();
}

ActiveWindowWatch::ActiveWindowWatch(
    xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow, xcb_atom_t supportingCheck)
    : QObject(qApp)
    , _connection(connection)
    , _root(root)
    , _activeWindow(activeWindow)
    , _supportingCheck(supportingCheck)
    , _idBase(xcb_get_setup(connection)->resource_id_base)
    , _idMask(xcb_get_setup(connection)->resource_id_mask)
{
    // Qt's connection hears the root window's property changes already; the
    // mask is widened all the same, never narrowed.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr),
        &std::free);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
    {
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    }
    // Qt takes the pointer's input through XInput 2 where the server has it.
    const char input[] = "XInputExtension";
    ReplyPtr<xcb_query_extension_reply_t> extension(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof input - 1, input), nullptr),
        &std::free);
    if (extension && extension->present)
        _inputOpcode = extension->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
    look();
}

ActiveWindowWatch::Holder ActiveWindowWatch::holder()
{
    look();
    if (!_named)
        return Holder::Unknown;
    if (_pressed)
        return Holder::Program;
    if (_active == XCB_WINDOW_NONE)
        return _last;
    return _placedHolder;
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (isPersonsPress(event))
    {
        // Delivered to a window of the program: the person is in it.
        _pressed = true;
        _last = Holder::Program;
        return false;
    }
    // 7 bits event code; the top bit marks an event another client sent.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == _root && change->atom == _activeWindow)
    {
        // Set again, also to the same window: the window manager saw the
        // person go there, and the window it names may hold other windows
        // now.
        _pressed = false;
        _placed = XCB_WINDOW_NONE;
        look();
    }
    return false;
}

void ActiveWindowWatch::look()
{
    // Both asked before either answer is awaited: one round trip, and one
    // more for the window manager's own window.
    const xcb_get_property_cookie_t active =
        xcb_get_property(_connection, 0, _root, _activeWindow, XCB_ATOM_WINDOW, 0, 1);
    const bool running = isWindowManagerRunning();
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(_connection, active, nullptr), &std::free);
    _named = running && reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
        && xcb_get_property_value_length(reply.get()) >= 4;
    const xcb_window_t named = _named ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()))
                                      : xcb_window_t(XCB_WINDOW_NONE);
    if (named != _active)
        _pressed = false;
    _active = named;
    if (_active == XCB_WINDOW_NONE)
        return;
    if (_active != _placed)
    {
        _placed = _active;
        _placedHolder = placeOf(_active);
    }
    if (!_pressed)
        _last = _placedHolder;
}

bool ActiveWindowWatch::isPersonsPress(const xcb_generic_event_t* event) const
{
    // Buttons 4 to 7 are a wheel's turns: the pointer over a window scrolls
    // it wherever the person types.
    const auto isWheel = [](uint32_t button) { return button >= 4 && button <= 7; };
    // The top bit of the code marks an event another client sent, which no
    // person made: compared whole, such an event is none of these.
    switch (event->response_type)
    {
    case XCB_KEY_PRESS:
        return true;
    case XCB_BUTTON_PRESS:
        return !isWheel(reinterpret_cast<const xcb_button_press_event_t*>(event)->detail);
    case XCB_GE_GENERIC:
        break;
    default:
        return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (_inputOpcode == 0 || generic->extension != _inputOpcode)
        return false;
    // XInput 2's device events (XI2.h): their kind, and the key or button
    // at byte 16.
    constexpr uint16_t XI_KEY_PRESS = 2;
    constexpr uint16_t XI_BUTTON_PRESS = 4;
    constexpr uint16_t XI_TOUCH_BEGIN = 18;
    constexpr std::size_t XI_DETAIL_OFFSET = 16;
    switch (generic->event_type)
    {
    case XI_KEY_PRESS:
    case XI_TOUCH_BEGIN:
        return true;
    case XI_BUTTON_PRESS:
    {
        uint32_t button = 0;
        std::memcpy(&button, reinterpret_cast<const char*>(event) + XI_DETAIL_OFFSET, sizeof button);
        return !isWheel(button);
    }
    default:
        return false;
    }
}

xcb_window_t ActiveWindowWatch::checkWindowOf(xcb_window_t window)
{
    // A window that does not exist answers with an error, taken here (not
    // left to the event queue).
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, _supportingCheck, XCB_ATOM_WINDOW, 0, 1), &error),
        &std::free);
    std::free(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool ActiveWindowWatch::isWindowManagerRunning()
{
    const xcb_window_t check = checkWindowOf(_root);
    return check != XCB_WINDOW_NONE && checkWindowOf(check) == check;
}

ActiveWindowWatch::Holder ActiveWindowWatch::placeOf(xcb_window_t window)
{
    if (isOwnId(window))
        return Holder::Program;
    // A frame of the window manager's around a window of the program: up
    // from each of the program's top-level windows to the root window.
    for (QWindow* own : QGuiApplication::topLevelWindows())
    {
        // Only windows the X server has: asking one without for its id
        // would make one.
        if (!own->handle())
            continue;
        auto current = static_cast<xcb_window_t>(own->winId());
        // A window manager's frames are nested a few deep at most.
        for (int depth = 0; depth < 8 && current != XCB_WINDOW_NONE && current != _root; ++depth)
        {
            xcb_generic_error_t* error = nullptr;
            ReplyPtr<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(_connection, xcb_query_tree(_connection, current), &error), &std::free);
            std::free(error);
            if (!tree)
                break;
            current = tree->parent;
            if (current == window)
                return Holder::Program;
        }
    }
    return Holder::Other;
}

} // namespace

void KeyboardHolder::follow()
{
    ActiveWindowWatch::instance();
}

bool KeyboardHolder::isOtherApplication()
{
    ActiveWindowWatch* watch = ActiveWindowWatch::instance();
    return watch && watch->holder() == ActiveWindowWatch::Holder::Other;
}

bool KeyboardHolder::askForAttention(QObject* context)
{
    // Qt marks no window that it still has active (and not minimized).
    const auto markable = [](QWidget* window) {
        return !window->isActiveWindow() || (window->windowState() & Qt::WindowMinimized);
    };
    // Duration 0: until the window becomes active.
    auto* widget = qobject_cast<QWidget*>(context);
    if (widget && widget->window()->isVisible())
    {
        if (!markable(widget->window()))
            return false;
        QApplication::alert(widget->window(), 0);
        return true;
    }
    bool marked = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip
            && markable(window))
        {
            QApplication::alert(window, 0);
            marked = true;
        }
    return marked;
}

} // namespace mek
