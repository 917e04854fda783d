#ifndef Mek_Tests_Support_XTestClient_INCLUDED
#define Mek_Tests_Support_XTestClient_INCLUDED

#include <xcb/xcb.h>

namespace mek {
namespace test {

/// A connection of the test's own to the X server (a client apart from the
/// program's, as a window manager or another application is): it makes
/// windows, and reads and sets the properties by which a window manager
/// names windows on the root window. Its windows go with it. Every call
/// ends with a round trip, so what it asked is done once the call returns.
class XTestClient
{
public:
    XTestClient();
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    /// False without an X display.
    bool isOpen() const { return _root != XCB_WINDOW_NONE; }
    xcb_window_t root() const { return _root; }

    /// A new window of its own (not shown).
    xcb_window_t newWindow();
    void destroy(xcb_window_t window);
    /// Puts window (another client's) into frame, shown, as a window manager
    /// frames a window.
    void frame(xcb_window_t window, xcb_window_t frame);

    /// The window that window's property names; none without one.
    xcb_window_t windowNamed(xcb_window_t window, const char* property);
    /// Sets window's property to name a window, or removes it for none.
    void name(xcb_window_t window, const char* property, xcb_window_t named);

    /// True while a window manager runs: the root window names its check
    /// window, which exists and names itself.
    bool isWindowManagerRunning();
    /// Makes a window of its own that stands for a window manager's check
    /// window, and names it on the root window (the stand-in runs while this
    /// client is open).
    void standInForWindowManager();

private:
    xcb_atom_t atom(const char* name);
    void roundTrip();

    xcb_connection_t* _connection;
    xcb_window_t _root = XCB_WINDOW_NONE;
};

} // namespace test
} // namespace mek

#endif
