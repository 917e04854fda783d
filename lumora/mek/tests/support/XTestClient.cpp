#include "support/XTestClient.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace mek {
namespace test {

namespace {

/// A reply of the X server, freed with the C library's free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

XTestClient::XTestClient()
{
    int screen = 0;
    _connection = xcb_connect(nullptr, &screen);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(_connection));
    // xcb_connect reports which screen the display string names; the roots can only be walked in
    // order, so screen 1 is one step on.
    for (int i = 0; i < screen && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    if (!xcb_connection_has_error(_connection) && roots.rem > 0)
        _root = roots.data->root;
}

XTestClient::~XTestClient()
{
    xcb_disconnect(_connection);
}

xcb_window_t XTestClient::newWindow()
{
    const xcb_window_t window = xcb_generate_id(_connection);
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, window, _root, 0, 0, 400, 300, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    roundTrip();
    return window;
}

void XTestClient::destroy(xcb_window_t window)
{
    xcb_destroy_window(_connection, window);
    roundTrip();
}

void XTestClient::frame(xcb_window_t window, xcb_window_t frame)
{
    xcb_map_window(_connection, frame);
    xcb_reparent_window(_connection, window, frame, 0, 0);
    roundTrip();
}

xcb_window_t XTestClient::windowNamed(xcb_window_t window, const char* property)
{
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            _connection, xcb_get_property(_connection, 0, window, atom(property), XCB_ATOM_WINDOW, 0, 1), &error),
        &std::free);
    std::free(error);
    // A missing property comes back with format 0 and no bytes; a window that is gone gives an
    // error and no reply.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void XTestClient::name(xcb_window_t window, const char* property, xcb_window_t named)
{
    if (named == XCB_WINDOW_NONE)
        xcb_delete_property(_connection, window, atom(property));
    else
        xcb_change_property(
            _connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_WINDOW, 32, 1, &named);
    roundTrip();
}

bool XTestClient::isWindowManagerRunning()
{
    const xcb_window_t check = windowNamed(_root, "_NET_SUPPORTING_WM_CHECK");
    // A manager that ended may leave its property on the root, so the named window must still
    // exist and name itself.
    return check != XCB_WINDOW_NONE && windowNamed(check, "_NET_SUPPORTING_WM_CHECK") == check;
}

void XTestClient::standInForWindowManager()
{
    const xcb_window_t check = xcb_generate_id(_connection);
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, check, _root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The window names itself first, so that a client that finds it through the root finds it
    // complete.
    name(check, "_NET_SUPPORTING_WM_CHECK", check);
    name(_root, "_NET_SUPPORTING_WM_CHECK", check);
}

xcb_atom_t XTestClient::atom(const char* name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(_connection, xcb_intern_atom(_connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void XTestClient::roundTrip()
{
    // The server handles a client's requests in order, so this reply, itself unused, shows that
    // the ones before it are done.
    std::free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
}

} // namespace test
} // namespace mek
