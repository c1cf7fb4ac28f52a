// What a top-level window needs from the system that frames and shows it, in the window's own
// terms. Each system implements the whole of it, in linux/NativeWindow.cpp and
// windows/NativeWindow.cpp; a window manager's own ways are handled there.
#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;

class TNativeWindow : public QObject
{
    Q_OBJECT
public:
    // For a window whose native window has just been made, hidden; it gives the system what
    // the window keeps for its life, such as its icon, and asks for what it needs before it is
    // first shown, such as its frame. Fed the window's native events through handle.
    static std::unique_ptr<TNativeWindow> create(QWidget *window);

    // The frame the system gives the window, in device pixels, once it has told it; none until
    // then.
    virtual std::optional<QMargins> frame() const = 0;

    // Where the client area is on the screen, and its size, in device pixels as the system has
    // them; while the window is hidden, where it was as it was last hidden.
    virtual QRect clientGeometry() const = 0;

    // Shows the window by calling show, at once or, where the system is not ready for the
    // window yet, as soon as it is: a window manager that has not yet let go of the window since
    // it was last hidden, or has not yet told the frame asked for.
    virtual void show(const std::function<void()> &show) = 0;

    // Hides the window by calling hide, and drops a showing put off.
    virtual void hide(const std::function<void()> &hide) = 0;

    // Puts the client area's top-left corner at this place on the screen, in device pixels, which
    // at a ratio such as 150 % no device-independent place may give, and gives it this size in
    // device-independent pixels, whatever size the system last told the window.
    virtual void placeClient(const QPoint &place, const QSize &size) = 0;

    // Resizes a shown window by calling resize, which changes its layout or its size, so that the
    // system takes the new size as it is asked for.
    virtual void resize(const std::function<void()> &resize) = 0;

    // Whether the system takes a request for the window's place and size now: some window
    // managers drop them while the user drags a window.
    virtual bool takesPlacementNow() const = 0;

    // The part of a screen that the desktop's panels leave to windows, in its device pixels;
    // where the screen spans several monitors, the part of the monitor given, in the screen's
    // device-independent pixels.
    virtual QRect workArea(const QScreen *screen,
                           const std::optional<QRect> &monitor = std::nullopt) const = 0;

    // The monitors a screen spans, in its device-independent pixels: the screen itself where it
    // is one monitor, and several where the system gives Qt several as one screen.
    virtual QList<QRect> monitors(const QScreen *screen) const = 0;

    // Takes one of the window's native events; true where the event is handled whole, its result
    // set, and Qt is not to see it.
    virtual bool handle(const QByteArray &eventType, void *message, qintptr *result) = 0;

signals:
    // The system has told the window's frame, or a new one: Qt has it in by the time this is
    // handled, as it is sent queued.
    void frameChanged();
    // A person turned to the window: a click or a key in it, its restoring from minimised, or a
    // request to close it. Not the system giving it the focus on its own.
    void turnedTo();
};

// An area of a screen in its device pixels, from its device-independent pixels, and a place the
// other way, rounded to the nearest: Qt keeps a screen's top-left corner where the system has it
// and scales the rest by the screen's ratio.
QRect inDevicePixels(const QRect &area, const QScreen *screen);
QPoint deviceIndependentPlace(const QPoint &place, const QScreen *screen);

// The system's own native window for a window on its desktop (TNativeWindow::create); none where
// Qt shows the window on a platform of its own with no desktop around it, such as its offscreen
// and VNC ones. Each system's folder gives it.
std::unique_ptr<TNativeWindow> desktopNativeWindow(QWidget *window);

// The frame's boxes for a window whose client area keeps one size: on Windows all of them, the
// maximise box too, as the window keeps its size when maximised; on X all but the maximise box,
// as window managers do not maximise a window of fixed size and the box would do nothing.
Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags);
