#include "Struts.h"

#include <algorithm>
#include <iterator>

TStrut strutOfPanel(const QRect &panel, const QRect &monitor, const QSize &desktop)
{
    TStrut strut;
    if (!panel.intersects(monitor))
        return strut;
    const QPoint centre = panel.center();
    if (panel.width() >= panel.height()) {
        if (centre.y() < monitor.center().y()) {
            strut.top = panel.bottom() + 1;
            strut.topStartX = panel.left();
            strut.topEndX = panel.right();
        } else {
            strut.bottom = desktop.height() - panel.top();
            strut.bottomStartX = panel.left();
            strut.bottomEndX = panel.right();
        }
    } else if (centre.x() < monitor.center().x()) {
        strut.left = panel.right() + 1;
        strut.leftStartY = panel.top();
        strut.leftEndY = panel.bottom();
    } else {
        strut.right = desktop.width() - panel.left();
        strut.rightStartY = panel.top();
        strut.rightEndY = panel.bottom();
    }
    return strut;
}

TStrut strutOfWholeEdges(const QMargins &edges, const QRect &window, const QRect &monitor,
                         const QSize &desktop)
{
    if (edges.isNull())
        return {};
    const int width = desktop.width();
    const int height = desktop.height();
    const QRect strips[] = {
        QRect(0, 0, edges.left(), height),
        QRect(width - edges.right(), 0, edges.right(), height),
        QRect(0, 0, width, edges.top()),
        QRect(0, height - edges.bottom(), width, edges.bottom()),
    };
    if (std::none_of(std::begin(strips), std::end(strips),
                     [&](const QRect &strip) { return strip.intersects(window); }))
        return strutOfPanel(window, monitor, desktop);
    // Each strip runs the whole length of its edge.
    TStrut strut{edges.left(), edges.right(), edges.top(), edges.bottom()};
    strut.leftEndY = strut.rightEndY = height - 1;
    strut.topEndX = strut.bottomEndX = width - 1;
    return strut;
}

QRect monitorWorkArea(const QRect &monitor, const QSize &desktop, const QList<TStrut> &struts)
{
    // Edges past the last pixel, so that a strip reaching over the whole monitor leaves it empty.
    int left = monitor.left();
    int top = monitor.top();
    int right = monitor.left() + monitor.width();
    int bottom = monitor.top() + monitor.height();
    const auto overlaps = [&](int x, int y, int width, int height) {
        return width > 0 && height > 0 && QRect(x, y, width, height).intersects(monitor);
    };
    for (const TStrut &strut : struts) {
        if (overlaps(0, strut.leftStartY, strut.left, strut.leftEndY - strut.leftStartY + 1))
            left = std::max(left, strut.left);
        if (overlaps(desktop.width() - strut.right, strut.rightStartY, strut.right,
                     strut.rightEndY - strut.rightStartY + 1))
            right = std::min(right, desktop.width() - strut.right);
        if (overlaps(strut.topStartX, 0, strut.topEndX - strut.topStartX + 1, strut.top))
            top = std::max(top, strut.top);
        if (overlaps(strut.bottomStartX, desktop.height() - strut.bottom,
                     strut.bottomEndX - strut.bottomStartX + 1, strut.bottom))
            bottom = std::min(bottom, desktop.height() - strut.bottom);
    }
    if (left >= right || top >= bottom)
        return monitor;
    return QRect(left, top, right - left, bottom - top);
}
