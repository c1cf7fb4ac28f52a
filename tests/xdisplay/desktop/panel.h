// A desktop panel along the top or bottom edge of the screen, or of one of its monitors: a dock window that keeps its strip
// of the screen from other windows through _NET_WM_STRUT_PARTIAL, as desktop panels do. The
// window manager takes the strip out of the work area. The panel lasts as long as the object.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

struct xcb_connection_t;

class Panel
{
public:
    enum Edge { Top, Bottom };

    Panel() = default;
    ~Panel();
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;

    // Opens the panel, as thick as given, across the display's first screen, or across the
    // monitor given; false when the display cannot be reached.
    bool open(const QString &displayName, Edge edge, int thickness, QRect monitor = {});
    // Hides the panel and shows it again, so that the window manager manages it anew.
    void showAgain();
    // Whether the window manager has taken the panel in (it has set its WM_STATE).
    bool isManaged() const;

private:
    xcb_connection_t *connection = nullptr;
    quint32 window = 0;
};
