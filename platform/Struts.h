// The work area that the panels of an X desktop leave on each monitor, from the struts they keep,
// as plain functions of the desktop's layout, so that they can be checked without a display.
// Every place and size is in the X server's pixels.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

// What a dock window keeps of the desktop for itself, as its _NET_WM_STRUT_PARTIAL says: how far
// in from each of the desktop's edges, and the first and last pixel of that edge it keeps.
struct TStrut
{
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// The strut of a panel that keeps its strip of the monitor without asking for one (a tray that
// its window manager keeps windows clear of by itself): along the monitor's edge nearer to the panel,
// top or bottom where the panel is wider than high, else left or right, as a panel asking for
// its strip would give it. None for a panel off the monitor.
TStrut strutOfPanel(const QRect &panel, const QRect &monitor, const QSize &desktop);

// The strut of a window that asks for whole edges of the desktop (_NET_WM_STRUT), these margins:
// strips along the whole of each edge. A window that lies off every strip it asks for has
// counted them from the edges of its own monitor, as a taskbar along the foot of a head shorter
// than the desktop may: its strut is then the one its place gives (strutOfPanel).
TStrut strutOfWholeEdges(const QMargins &edges, const QRect &window, const QRect &monitor,
                         const QSize &desktop);

// A monitor's work area on a desktop of this size: the monitor less every strip the struts keep
// that overlaps it, each taken off from the edge it is kept along; the whole monitor where the
// strips would leave nothing.
QRect monitorWorkArea(const QRect &monitor, const QSize &desktop, const QList<TStrut> &struts);
