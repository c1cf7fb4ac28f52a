#include "ScreenFit.h"

#include "NativeWindow.h"
#include "Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

// How often a fit put off while the system takes no new place looks again, and for how long
// at most: a pointer button held much longer than a drag takes does not keep the window unfitted.
constexpr int takenPollMs = 100;
constexpr qint64 longestPutOffMs = 30000;

// An area of a screen in its device-independent pixels, from its device pixels, for choosing the
// monitor a window is on.
QRect inDeviceIndependentPixels(const QRect &area, const QScreen *screen)
{
    return QRect(deviceIndependentPlace(area.topLeft(), screen),
                 area.size() / screen->devicePixelRatio());
}

} // namespace

TScreenFit::TScreenFit(QWidget *window, TNativeWindow &native, TFitLayout &layout,
                       TPosition position, const TScreenFit *owner)
    : QObject(window),
      window(window),
      native(native),
      layout(layout),
      position(position),
      owner(owner)
{
    fitWhenTaken.setSingleShot(true);
    fitWhenTaken.setInterval(takenPollMs);
    connect(&fitWhenTaken, &QTimer::timeout, this, &TScreenFit::fitScreen);
    // The system tells the frame once Qt has taken it in.
    connect(&native, &TNativeWindow::frameChanged, this, &TScreenFit::fitScreen);
    connect(window->windowHandle(), &QWindow::screenChanged, this, &TScreenFit::followScreen);
    window->installEventFilter(this);
    followScreen(window->windowHandle()->screen());
}

QRect TScreenFit::framedGeometry() const
{
    const QMargins frame =
        native.frame().value_or(window->windowHandle()->frameMargins() * ratio());
    return native.clientGeometry().marginsAdded(frame);
}

qreal TScreenFit::ratio() const
{
    return window->windowHandle()->screen()->devicePixelRatio();
}

bool TScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            aboutToShow();
        else if (event->type() == QEvent::Hide)
            hidden();
    }
    if (watched == window && event->type() == QEvent::Move)
        moved();
    // The window is exposed once Qt has taken the event in.
    if (watched == window->windowHandle() && event->type() == QEvent::Expose) {
        window->windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TScreenFit::fitScreen, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TScreenFit::aboutToShow()
{
    if (shownBefore && position != poMainFormCenter)
        return;
    // An owned window opens on its owner's screen, at that screen's scale.
    if (owner)
        window->windowHandle()->setScreen(owner->window->screen());
    assumedFrame = frameBeforeShowing();
    fittedRatio = window->windowHandle()->devicePixelRatio();
    const QRect workArea = openingWorkArea(assumedFrame);
    fitWorkArea(assumedFrame, workArea);
    cutToWorkArea(assumedFrame, workArea);
    placeForShowing(assumedFrame, !shownBefore, workArea);
    placedByAssumedFrame = !shownBefore;
    // Fitted again once the system has framed it, at its first expose or, for some window
    // managers, only as the frame is told.
    window->windowHandle()->installEventFilter(this);
    shownBefore = true;
}

void TScreenFit::hidden()
{
    // Kept as the window goes, while it is still framed.
    lastClientPlace = native.clientGeometry().topLeft();
}

void TScreenFit::moved()
{
    // Where one screen spans several monitors, a window taken to another monitor stays on its
    // screen: it is fitted to that monitor as a window taken to another screen is to that screen,
    // once it is placed for showing.
    if (fittedMonitor.isNull() || placedByAssumedFrame || !window->isVisible())
        return;
    const std::optional<QRect> monitor = currentMonitor(native.frame().value_or(QMargins()));
    if (monitor && *monitor != fittedMonitor)
        QTimer::singleShot(0, this, &TScreenFit::fitScreen);
}

QMargins TScreenFit::frameBeforeShowing() const
{
    // Without a wait: a wrong guess is mended once the frame is there.
    if (const std::optional<QMargins> own = native.frame(); own && !own->isNull())
        return *own;
    if (owner) {
        if (const std::optional<QMargins> owners = owner->native.frame())
            return *owners;
    }
    return {};
}

bool TScreenFit::hasFixedSize() const
{
    return window->minimumSize() == window->maximumSize();
}

QList<QRect> TScreenFit::monitorAreas() const
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        for (const QRect &monitor : native.monitors(screen))
            areas.append(inDevicePixels(monitor, screen));
    }
    return areas;
}

std::optional<QRect> TScreenFit::monitorOf(const QScreen *screen,
                                           const std::optional<QRect> &outer) const
{
    const QList<QRect> monitors = native.monitors(screen);
    if (monitors.size() < 2)
        return std::nullopt;
    return monitors[monitorFor(outer, outer ? QPoint() : QCursor::pos(), monitors)];
}

QRect TScreenFit::openingWorkArea(const QMargins &frame) const
{
    if (position == poMainFormCenter && owner) {
        const QScreen *screen = owner->window->screen();
        // The owner's place is asked of the system only where its screen spans several monitors.
        if (native.monitors(screen).size() < 2)
            return native.workArea(screen);
        return native.workArea(
            screen, monitorOf(screen, inDeviceIndependentPixels(owner->framedGeometry(), screen)));
    }
    if (position == poScreenCenter || position == poMainFormCenter) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return native.workArea(screen, monitorOf(screen, std::nullopt));
    }
    return currentWorkArea(frame);
}

std::optional<QRect> TScreenFit::currentMonitor(const QMargins &frame) const
{
    const QMargins independentFrame = frame / ratio();
    const QRect outer(window->geometry().topLeft()
                          - QPoint(independentFrame.left(), independentFrame.top()),
                      window->size().grownBy(independentFrame));
    return monitorOf(window->windowHandle()->screen(), outer);
}

QRect TScreenFit::currentWorkArea(const QMargins &frame) const
{
    return native.workArea(window->windowHandle()->screen(), currentMonitor(frame));
}

void TScreenFit::placeForShowing(const QMargins &frame, bool firstShowing, const QRect &workArea)
{
    // A window of fixed size is placed at that size, whatever size the window manager gave it
    // as it mapped it (some maximise it).
    const QSize client = hasFixedSize() ? window->minimumSize() : window->size();
    const QPoint frameOffset(frame.left(), frame.top());
    const QSize outer = (client * ratio()).grownBy(frame);
    QPoint place;
    if (position == poScreenCenter || (position == poMainFormCenter && !owner)) {
        place = screenCenterPlace(workArea, outer, desktopArea(monitorAreas()));
    } else if (position == poMainFormCenter) {
        const QRect ownerFramed = owner->framedGeometry();
        place = firstShowing
            ? mainFormCenterPlace(ownerFramed, outer, monitorAreas())
            : keptPlace(QRect(lastClientPlace - frameOffset, outer), ownerFramed, monitorAreas());
        // Wholly on the main window's monitor, clear of its panels.
        place = insideWorkArea(QRect(place, outer), workArea);
    } else {
        place = native.clientGeometry().topLeft() - frameOffset;
    }
    // Placed by its client area, which means the same to every window manager.
    native.placeClient(place + frameOffset, client);
}

bool TScreenFit::fitWorkArea(const QMargins &frame, const QRect &workArea)
{
    const double scale =
        fittingLayoutScale(layout.sizeAtFullScale(), ratio(), frame, workArea.size());
    if (scale == layoutScale)
        return false;
    layoutScale = scale;
    layout.layOut(scale);
    return true;
}

void TScreenFit::cutToWorkArea(const QMargins &frame, const QRect &workArea)
{
    // Some window managers push a window taller than the work area up until its bottom fits,
    // its title bar under a panel at the top: the window is cut to fit instead, and clips its
    // layout, as it does when the user makes it smaller.
    if (hasFixedSize())
        return;
    // Rounded down, so that the device pixels Qt gives the size fit.
    const QSize room = workArea.size().shrunkBy(frame);
    const QSize cut =
        window->size().boundedTo(QSize(int(room.width() / ratio()), int(room.height() / ratio())));
    if (cut != window->size())
        window->resize(cut);
}

void TScreenFit::followScreen(QScreen *screen)
{
    for (const QMetaObject::Connection &connection : screenConnections)
        disconnect(connection);
    screenConnections.clear();
    // Taken to another screen, the window is no longer where it was placed for showing: it is
    // fitted where it is, whatever frame it was placed with.
    placedByAssumedFrame.reset();
    // Qt takes in the screen's new geometry or ratio after telling of the change, and keeps the
    // window's size in device pixels meanwhile: the window is fitted once it has all of it. A new
    // ratio, from new dots per inch, changes the screen's geometry in device-independent pixels.
    const auto fitLater = [this] { QTimer::singleShot(0, this, &TScreenFit::fitScreen); };
    screenConnections = {
        connect(screen, &QScreen::geometryChanged, this, fitLater),
        connect(screen, &QScreen::availableGeometryChanged, this, fitLater),
    };
    fitLater();
}

void TScreenFit::fitScreen()
{
    QWindow *nativeWindow = window->windowHandle();
    // A maximised window fills its screen, and the window manager gives it its size.
    if (!nativeWindow->isExposed()
        || (window->windowState()
            & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Taken to another monitor by a drag, the window is fitted once the system takes a new
    // place again, or once it has waited much longer than a drag takes.
    if (!native.takesPlacementNow()) {
        if (!fitPutOff.isValid())
            fitPutOff.start();
        if (!fitPutOff.hasExpired(longestPutOffMs)) {
            fitWhenTaken.start();
            return;
        }
    }
    fitPutOff.invalidate();
    // A window keeps the fit and the place it was shown with until the system has told its
    // frame.
    const std::optional<QMargins> knownFrame = native.frame();
    if (!knownFrame)
        return;
    const QMargins frame = *knownFrame;
    const std::optional<QRect> monitor = currentMonitor(frame);
    fittedMonitor = monitor.value_or(QRect());
    const QRect workArea = native.workArea(nativeWindow->screen(), monitor);
    bool rescaled = false;
    native.resize([&] {
        rescaled = fitWorkArea(frame, workArea);
        // On a screen of another ratio, Qt keeps the window's device pixels, not its size. On the
        // same one, the window keeps the size the window manager gave it: a tiling one does not
        // answer a request for another.
        const qreal ratio = nativeWindow->devicePixelRatio();
        if (!rescaled && std::exchange(fittedRatio, ratio) != ratio) {
            layout.layOut(layoutScale);
            // Its size in device-independent pixels may be the same at both ratios, and Qt then
            // keeps the native window as it was.
            nativeWindow->resize(window->size());
        }
        cutToWorkArea(frame, workArea);
    });
    // Placed by a frame only assumed, and wrongly: placed again as it was shown, with the real one,
    // in the work area it was placed in.
    if (const std::optional<bool> firstShowing = std::exchange(placedByAssumedFrame, std::nullopt);
        firstShowing && (rescaled || frame != assumedFrame)) {
        placeForShowing(frame, *firstShowing, workArea);
        return;
    }
    // Moved where Qt has not taken it in yet, as by a window manager busy with a drag, the window
    // was fitted to the screen and monitor Qt still has it on, and is kept inside that work area
    // from the place Qt has; moved inside another, it is fitted again as Qt takes the move in.
    // Qt keeps the place to the nearest device-independent pixel.
    QPoint placed = native.clientGeometry().topLeft();
    if ((deviceIndependentPlace(placed, nativeWindow->screen()) - window->geometry().topLeft())
            .manhattanLength()
        > 1)
        placed = inDevicePixels(window->geometry(), nativeWindow->screen()).topLeft();
    const QPoint frameOffset(frame.left(), frame.top());
    // At the size just asked for, which the system may not have taken yet.
    const QRect outer = QRect(placed, window->size() * ratio()).marginsAdded(frame);
    const QPoint place = insideWorkArea(outer, workArea);
    if (place != outer.topLeft())
        native.placeClient(place + frameOffset, window->size());
}
