#include "Placement.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

qint64 areaOf(const QRect &rect)
{
    // An intersection of rectangles that do not meet is empty and counts as 0. Widening before the
    // multiplication keeps the product from overflowing int.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

qint64 squaredDistance(const QPoint &point, const QRect &rect)
{
    // The distance is 0 along an axis where the point lies within the rectangle's span: with
    // right() at 1919, x = 1930 gives 11 and x = 500 gives 0.
    const qint64 dx = point.x() < rect.left() ? rect.left() - point.x()
        : point.x() > rect.right()            ? point.x() - rect.right()
                                              : 0;
    const qint64 dy = point.y() < rect.top() ? rect.top() - point.y()
        : point.y() > rect.bottom()          ? point.y() - rect.bottom()
                                             : 0;
    return dx * dx + dy * dy;
}

// Integer division truncates, as the placement formulas have it.
QPoint centredIn(const QRect &area, const QSize &window)
{
    return {area.left() + (area.width() - window.width()) / 2,
            area.top() + (area.height() - window.height()) / 2};
}

QPoint notBeforeTopLeft(const QPoint &place, const QRect &desktop)
{
    return {std::max(place.x(), desktop.left()), std::max(place.y(), desktop.top())};
}

} // namespace

QRect desktopArea(const QList<QRect> &screens)
{
    QRect desktop;
    // Uniting with the initial null rectangle yields the other one, so the origin is not drawn in;
    // an empty list gives a null rectangle.
    for (const QRect &screen : screens)
        desktop |= screen;
    return desktop;
}

int screenOf(const QRect &window, const QList<QRect> &screens)
{
    int best = 0;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 area = areaOf(window & screens[i]);
        // Strictly greater, so of screens holding equal parts the earliest in the list wins.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (bestArea > 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        // Reached when the window overlaps no screen. With an empty list the result is still 0, so
        // a caller that indexes with it needs at least one screen.
        const qint64 distance = squaredDistance(window.center(), screens[i]);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int monitorFor(const std::optional<QRect> &window, const QPoint &pointer,
               const QList<QRect> &monitors)
{
    // A single pixel at the pointer has area 1 on the monitor that holds it and is its own centre,
    // so both passes of screenOf work for it.
    return screenOf(window.value_or(QRect(pointer, QSize(1, 1))), monitors);
}

QPoint screenCenterPlace(const QRect &workArea, const QSize &window, const QRect &desktop)
{
    const QPoint place = notBeforeTopLeft(centredIn(workArea, window), desktop);
    // The desktop's top can lie above the work area's: with a work area from y = 30, 700 high, and
    // a window 800 high, centring gives -20, a desktop starting at 0 raises that to 0, and this to
    // 30.
    return {place.x(), std::max(place.y(), workArea.top())};
}

QPoint mainFormCenterPlace(const QRect &mainForm, const QSize &window, const QList<QRect> &screens)
{
    const QRect desktop = desktopArea(screens);
    const QPoint place = notBeforeTopLeft(centredIn(mainForm, window), desktop);
    const int mainScreen = screenOf(mainForm, screens);
    // Judged by the place after it was moved to the desktop's edges, since that shift can itself
    // change the screen.
    if (screenOf(QRect(place, window), screens) == mainScreen)
        return place;
    return notBeforeTopLeft(centredIn(screens[mainScreen], window), desktop);
}

QPoint keptPlace(const QRect &lastPlace, const QRect &mainForm, const QList<QRect> &screens)
{
    const int mainScreen = screenOf(mainForm, screens);
    const int ownScreen = screenOf(lastPlace, screens);
    if (ownScreen == mainScreen)
        return lastPlace.topLeft();
    const QRect &target = screens[mainScreen];
    const QPoint offset = lastPlace.topLeft() - screens[ownScreen].topLeft();
    QPoint place = target.topLeft() + offset;
    // The offset may come from a larger screen: 1500 carried to a screen at x = 1920, 1280 wide,
    // gives 3420, and a window 400 wide is pulled back to 2800.
    place.rx() = std::min(place.x(), target.x() + target.width() - lastPlace.width());
    place.ry() = std::min(place.y(), target.y() + target.height() - lastPlace.height());
    return place;
}

QPoint insideWorkArea(const QRect &window, const QRect &workArea)
{
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        // The start is applied last and so wins when the window is too long: length 1200 in an
        // area from 0 to 1000 gives at most -200, then 0.
        return std::max(std::min(start, areaStart + areaLength - length), areaStart);
    };
    return {within(window.x(), window.width(), workArea.x(), workArea.width()),
            within(window.y(), window.height(), workArea.y(), workArea.height())};
}

double fittingLayoutScale(const QSize &client, double devicePixelRatio, const QMargins &frame,
                          const QSize &workArea)
{
    const double widthScale =
        (workArea.width() - frame.left() - frame.right()) / (client.width() * devicePixelRatio);
    const double heightScale =
        (workArea.height() - frame.top() - frame.bottom()) / (client.height() * devicePixelRatio);
    // The floor is on the glass: at 200 % half the layout scale of 100 % gives the same pixels.
    const double floor = std::min(minimumDevicePixelsPerPixel / devicePixelRatio, 1.0);
    // The cap of 1 on the floor keeps the clamp's bounds in order at ratios below 0.75. At ratio
    // 1, 980 pixels of room for a client 1400 wide gives 0.7, which is raised to 0.75.
    return std::clamp(std::min(widthScale, heightScale), floor, 1.0);
}

std::optional<int> roomBelow(const QRect &control, const QList<QRect> &others)
{
    std::optional<int> room;
    for (const QRect &other : others) {
        const bool sharesColumns =
            other.left() <= control.right() && control.left() <= other.right();
        // The strict comparison skips the control itself if it is in the list, and others level
        // with it. The room is measured from top to top: 100 and 160 give 60.
        if (sharesColumns && other.top() > control.top())
            room =
                std::min(room.value_or(other.top() - control.top()), other.top() - control.top());
    }
    return room;
}
