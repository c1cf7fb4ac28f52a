// Where a window opens and how it fits the screen it is on.
#pragma once

#include "FormDefinition.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <optional>
#include <vector>

class QScreen;
class QWidget;
class TNativeWindow;

// What a fitted window lays out.
class TFitLayout
{
public:
    // The client area at a layout scale of 1.
    virtual QSize sizeAtFullScale() const = 0;
    // Lays the window out again, every place, size and font, at this layout scale.
    virtual void layOut(double layoutScale) = 0;

protected:
    ~TFitLayout() = default;
};

// Keeps a window fitted to the work area of its monitor, frame included, and places it as its
// position says. As it is about to show (its show event, before its native window maps) it is
// fitted to the work area it opens in and placed there by the frame known so far; once shown,
// whenever the system tells its frame, and whenever it is taken to another screen or monitor or
// its screen's ratio or size changes, it is fitted again where it is, as if it had opened there.
// A window of fixed size (its minimum size its maximum) is placed at that size.
//
// Fitted, the layout is scaled down as far as it takes to fit (fittingLayoutScale), and a
// window that does not fit even so is cut to the work area, its title bar never above it. It
// follows its window's show, hide and move events, its native window's expose and screen
// changes, and the frame its TNativeWindow tells. It places the window in device pixels, the
// screen's own, with the frame and the work area as the system tells them, so that at a ratio
// such as 150 % it is centred to the device pixel.
class TScreenFit : public QObject
{
    Q_OBJECT
public:
    // For a window whose native window is made; owner is the fit of the window that owns it,
    // for an owned one.
    TScreenFit(QWidget *window, TNativeWindow &native, TFitLayout &layout, TPosition position,
               const TScreenFit *owner);

    // The window with the frame it is placed by, in device pixels.
    QRect framedGeometry() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aboutToShow();
    void hidden();
    void moved();
    // Watches the screen the window is now on, and fits the window to it.
    void followScreen(QScreen *screen);
    // Fits a shown window to the screen it is on and the frame it has.
    void fitScreen();
    bool hasFixedSize() const;
    // The ratio of device pixels to device-independent ones on the window's screen.
    qreal ratio() const;
    // Before it is framed, a window's frame is the one the system has told, else best guessed
    // from its owner's.
    QMargins frameBeforeShowing() const;
    // The work area the window opens in as it is shown: an owned window centred over its owner,
    // on the owner's screen and monitor; a window centred on the screen, on the primary screen
    // and, where that spans several monitors, on the one monitorFor picks for a window with no
    // place yet; any other where it is (currentWorkArea).
    QRect openingWorkArea(const QMargins &frame) const;
    // Where the screen spans several monitors, the one that monitorFor picks for a window with
    // that place, or with none yet.
    std::optional<QRect> monitorOf(const QScreen *screen, const std::optional<QRect> &outer) const;
    // The monitor that holds the largest part of the window with this frame, where its screen
    // spans several.
    std::optional<QRect> currentMonitor(const QMargins &frame) const;
    QRect currentWorkArea(const QMargins &frame) const;
    // Every monitor of the desktop.
    QList<QRect> monitorAreas() const;
    // Scales the window's layout down as far as it takes to fit the work area with this frame,
    // or back up; whether the scale changed.
    bool fitWorkArea(const QMargins &frame, const QRect &workArea);
    // Makes a window that does not fit even so no larger than the work area with this frame.
    void cutToWorkArea(const QMargins &frame, const QRect &workArea);
    // Places the window as its position says, for its first showing or a later one, in the work
    // area it was fitted to: centred in it, or wholly inside it.
    void placeForShowing(const QMargins &frame, bool firstShowing, const QRect &workArea);

    QWidget *window;
    TNativeWindow &native;
    TFitLayout &layout;
    TPosition position;
    const TScreenFit *owner;
    double layoutScale = 1;
    bool shownBefore = false;
    // The screen's ratio that the window was last fitted at.
    qreal fittedRatio = 0;
    // The monitor that the window was last fitted on, where its screen spans several.
    QRect fittedMonitor;
    // The frame the window was placed by as it was shown, known or not.
    QMargins assumedFrame;
    // Set while the window's place was taken with the assumed frame: whether that was for its
    // first showing.
    std::optional<bool> placedByAssumedFrame;
    // Where the client area was, in device pixels, when the window was last hidden.
    QPoint lastClientPlace;
    // What the window hears from the screen it is on.
    std::vector<QMetaObject::Connection> screenConnections;
    // A fit put off while the system does not take a new place, and how long it has been put off.
    QTimer fitWhenTaken;
    QElapsedTimer fitPutOff;
};
