// Where a window opens: the placement rules as plain functions of the screen layout, so
// that they can be checked without a display. Every size is an outer (frame) size.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The whole desktop: all screens together.
QRect desktopArea(const QList<QRect> &screens);

// The screen a window is on: the one holding the largest part of it, else the nearest.
int screenOf(const QRect &window, const QList<QRect> &screens);

// The monitor a window is fitted to and placed on, of those that one screen spans. A window with
// no place yet, as the program starts, opens on the monitor that holds the pointer, where the
// user is looking, else on the nearest to it; centred on all of them together, it would lie
// across the seam between two. A placed window stays on the monitor that holds the largest part
// of it, else on the nearest, as screenOf says, so that it is never fitted to one monitor and
// left on another.
int monitorFor(const std::optional<QRect> &window, const QPoint &pointer,
               const QList<QRect> &monitors);

// Centred in the work area of the primary screen; never before the desktop's left edge nor
// above the work area's top, so that the title bar stays clear of a panel at the top.
QPoint screenCenterPlace(const QRect &workArea, const QSize &window, const QRect &desktop);

// The first showing of an owned window: centred over the main window. Should that place lie
// on another screen than the main window, it is centred on the main window's screen instead.
QPoint mainFormCenterPlace(const QRect &mainForm, const QSize &window, const QList<QRect> &screens);

// A later showing: the window opens where it was last closed. If the main window has gone
// to another screen meanwhile, the window follows it there, keeping its offset from the
// screen's top-left corner and pulled back inside that screen's right and bottom edges.
QPoint keptPlace(const QRect &lastPlace, const QRect &mainForm, const QList<QRect> &screens);

// Where a window goes to lie wholly inside the work area, moved as little as it takes; one larger
// than the work area keeps its top-left corner, and so its title bar, inside it.
QPoint insideWorkArea(const QRect &window, const QRect &workArea);

// With fewer device pixels for each designed pixel, three quarters of their size at 96 dots per
// inch, a window's texts would no longer be legible.
constexpr double minimumDevicePixelsPerPixel = 0.75;

// The layout scale at which a window fits its work area: 1 if it fits at the screen's device
// pixel ratio, else the largest that fits, but never below minimumDevicePixelsPerPixel over the
// ratio, and never above 1. The client area is in device-independent pixels at a layout scale
// of 1, the frame and the work area in device pixels.
double fittingLayoutScale(const QSize &client, double devicePixelRatio, const QMargins &frame,
                          const QSize &workArea);

// How tall a control may grow from its top before it runs into the nearest of the others below
// it that shares some of its columns; none when no other lies below it.
std::optional<int> roomBelow(const QRect &control, const QList<QRect> &others);
