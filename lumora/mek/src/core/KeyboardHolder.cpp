#include "core/KeyboardHolder.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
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
    ActiveWindowWatch(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow);
    /// Reads the active window and notes who had it, when anybody.
    void look();

    xcb_connection_t* _connection;  // Qt's, not owned
    xcb_window_t _root;
    xcb_atom_t _activeWindow;
    // The ids of the windows this connection makes: base | (n & mask).
    uint32_t _idBase;
    uint32_t _idMask;
    bool _named = false;  // the window manager names an active window
    xcb_window_t _active = XCB_WINDOW_NONE;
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
    // Only a window manager that names the active window made the atom.
    const char name[] = "_NET_ACTIVE_WINDOW";
    ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return nullptr;
    watch = new ActiveWindowWatch(connection, root, atom->atom);
    return watch.data();
}

ActiveWindowWatch::ActiveWindowWatch(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindow)
    : QObject(qApp)
    , _connection(connection)
    , _root(root)
    , _activeWindow(activeWindow)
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
    QCoreApplication::instance()->installNativeEventFilter(this);
    look();
}

ActiveWindowWatch::Holder ActiveWindowWatch::holder()
{
    look();
    if (!_named)
        return Holder::Unknown;
    if (_active == XCB_WINDOW_NONE)
        return _last;
    return (_active & ~_idMask) == _idBase ? Holder::Program : Holder::Other;
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // 7 bits event code; the top bit marks an event another client sent.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == _root && change->atom == _activeWindow)
        look();
    return false;
}

void ActiveWindowWatch::look()
{
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, _root, _activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    _named = reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
        && xcb_get_property_value_length(reply.get()) >= 4;
    _active = _named ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()))
                     : xcb_window_t(XCB_WINDOW_NONE);
    if (_active != XCB_WINDOW_NONE)
        _last = (_active & ~_idMask) == _idBase ? Holder::Program : Holder::Other;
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

void KeyboardHolder::askForAttention(QObject* context)
{
    // Duration 0: until the window becomes active.
    auto* widget = qobject_cast<QWidget*>(context);
    if (widget && widget->window()->isVisible())
    {
        QApplication::alert(widget->window(), 0);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            QApplication::alert(window, 0);
}

} // namespace mek
