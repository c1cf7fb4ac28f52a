/*
 * Draws a dock window over raw xcb and reserves its strip of the screen. Opening connects, works
 * out the geometry, creates the window, writes the properties that a window manager reads, and
 * maps it last. The same connection and window id then serve for showing the panel again and for
 * asking whether it is managed, so both need a successful open first.
 */
#include "panel.h"

#include "xcbatom.h"

#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

Panel::~Panel()
{
    // The window goes with the connection that made it.
    if (connection)
        xcb_disconnect(connection);
}

bool Panel::open(const QString &displayName, Edge edge, int thickness, QRect monitor)
{
    // xcb_connect returns a connection object even on failure, so the error check is needed, and
    // the destructor releases the object in either case.
    connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (monitor.isEmpty())
        monitor = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // QRect's bottom() is the last row inside the rectangle, hence the + 1. A monitor 1080 high at
    // y 0 with a thickness of 30 gives 1079 + 1 - 30 = 1050.
    const int top = edge == Top ? monitor.top() : monitor.bottom() + 1 - thickness;

    window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      int16_t(monitor.left()), int16_t(top), uint16_t(monitor.width()),
                      uint16_t(thickness), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &screen->black_pixel);

    // The type, struts and size hints are all set before the window is mapped, so they are already
    // there when the window manager first looks at it.
    const xcb_atom_t dock = internedAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        internedAtom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // Left, right, top and bottom widths, from the edges of the whole screen, then where each
    // strip starts and ends along its edge.
    std::array<uint32_t, 12> strut{};
    if (edge == Top) {
        strut[2] = uint32_t(top + thickness);
        strut[8] = uint32_t(monitor.left());
        strut[9] = uint32_t(monitor.right());
    } else {
        // Struts are measured from the edge of the whole screen, not of the monitor. With top at
        // 1050 on a screen 1440 high, this is 390: the panel's 30 and the 360 below its monitor.
        strut[3] = uint32_t(screen->height_in_pixels - top);
        strut[10] = uint32_t(monitor.left());
        strut[11] = uint32_t(monitor.right());
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        internedAtom(connection, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        uint32_t(strut.size()), strut.data());
    // The older property holds just the four widths, which are the first four entries of the same
    // array.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        internedAtom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut.data());
    // Placed and sized by the panel itself, as a panel does, or icewm puts it at the screen's
    // corner: the user's place and size (USPosition, USSize), which it cannot change.
    constexpr uint32_t placedAndSized = 1 | 2 | 4 | 8 | 16 | 32;
    const auto width = uint32_t(monitor.width());
    const auto height = uint32_t(thickness);
    // The order is flags, x, y, size, minimum size and maximum size; the remaining entries stay
    // zero. Equal minimum and maximum keep the size fixed.
    const std::array<uint32_t, 18> sizeHints{placedAndSized, uint32_t(monitor.left()),
                                             uint32_t(top),  width,
                                             height,         width,
                                             height,         width,
                                             height};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(sizeHints.size()), sizeHints.data());
    xcb_map_window(connection, window);
    // A positive result means that the requests were written out, not that the window manager has
    // acted on them.
    return xcb_flush(connection) > 0;
}

void Panel::showAgain()
{
    // The properties stay on the window while it is unmapped, so they need not be written again.
    xcb_unmap_window(connection, window);
    xcb_map_window(connection, window);
    xcb_flush(connection);
}

bool Panel::isManaged() const
{
    const xcb_atom_t state = internedAtom(connection, "WM_STATE");
    // This waits for the server's answer. A property that is not set gives a reply of length 0,
    // and a failed request gives no reply; both count as not managed.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, state, state, 0, 2), nullptr);
    const bool managed = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return managed;
}
