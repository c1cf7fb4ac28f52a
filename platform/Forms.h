// A top-level window built from its definition, with its placement rules and modal display.
#pragma once

#include "FormDefinition.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;
class QEventLoop;
class QScreen;

// Windows are designed at a text height of 13 pixels for their font. Where the face actually
// used gives another height, every place, size and font is scaled by the ratio; and by the
// layout scale on top of that where the window is made smaller to fit its screen.
class TDesignScale
{
public:
    static constexpr int designTextHeight = 13;

    explicit TDesignScale(int textHeight, double layoutScale = 1);
    int operator()(int designed) const;
    // A window's client size: where the window is made smaller to fit its screen, rounded down,
    // as rounded up it could outgrow its work area by a device pixel.
    int clientSize(int designed) const;
    double layout() const;

private:
    double factor;
    double layoutScale;
};

enum TModalResult { mrNone = 0, mrCancel = 2 };

class TForm : public QWidget
{
    Q_OBJECT
public:
    // The owner is the main window for every window but the main window itself.
    explicit TForm(QWidget *owner);

    void Show();

    // Shows the window with every other window of the program blocked, and returns once it is
    // closed. The window is hidden, not destroyed, and keeps its place for the next showing.
    TModalResult ShowModal();

    // Makes the window's native window, hidden, so that showing the window only maps it.
    void prepareNativeWindow();

signals:
    void closed();
    // Once, as the window first paints.
    void firstPainted();

protected:
    // Creates the window's controls and settings, and sets the window's fields and handlers
    // that the definition names, so this runs in the constructor of the concrete window.
    void loadDefinition(const TFormDefinition &definition);

    void setVisible(bool visible) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *createControl(const TControlDefinition &definition, const TDesignScale &scale);
    void addControl(QWidget *control, const TControlDefinition &definition,
                    const TDesignScale &scale);
    QWidget *createLabel(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createImage(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createButton(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createComboBox(const TControlDefinition &definition, const TDesignScale &scale);
    QWidget *createEdit(const TControlDefinition &definition, const TDesignScale &scale);
    void placeControl(QWidget *control, const TControlDefinition &definition,
                      const TDesignScale &scale);
    void sizeToDefinition(const TDesignScale &scale);
    // Where the definition puts the controls other than this one, at this scale.
    QList<QRect> designedPlaces(const TDesignScale &scale, const QWidget *except) const;
    // Lays the window out again, every place, size and font, at this layout scale.
    void layOut(double layoutScale);
    // The work area the window opens in as it is shown: an owned window centred over its owner,
    // on the owner's screen and monitor; a window centred on the screen, on the primary screen
    // and, where that spans several monitors, on the one monitorFor picks for a window with no
    // place yet; any other where it is (currentWorkArea).
    QRect openingWorkArea(const QMargins &frame) const;
    // Where the screen the window is on spans several monitors, the one that holds the largest
    // part of it with this frame.
    std::optional<QRect> currentMonitor(const QMargins &frame) const;
    // The work area of the screen the window is on with this frame, on its currentMonitor.
    QRect currentWorkArea(const QMargins &frame) const;
    // Scales the window's layout down as far as it takes to fit the work area with this frame,
    // or back up; whether the scale changed.
    bool fitWorkArea(const QMargins &frame, const QRect &workArea);
    // Makes a window that does not fit even so no larger than the work area with this frame.
    void cutToWorkArea(const QMargins &frame, const QRect &workArea);
    // Watches the screen the window is now on, and fits the window to it.
    void followScreen(QScreen *screen);
    // Fits a shown window to the screen it is on and the frame it has, as if it had opened
    // there: its layout scaled for the screen's ratio and work area, and the window moved
    // wholly inside that work area. Done whenever any of them changes, or the monitor it is on
    // where its screen spans several.
    void fitScreen();
    void bindClick(QAbstractButton *button, const TControlDefinition &definition);
    void orderTabStops(std::vector<std::pair<int, QWidget *>> focusableControls);
    void alignControls();
    QMargins frameBeforeShowing() const;
    // Places the window as its position says, for its first showing or a later one, in the work
    // area it was fitted to: centred in it, or wholly inside it.
    void placeForShowing(const QMargins &frame, bool firstShowing, const QRect &workArea);
    // Shows the window put off until the window manager let go of it or told its frame.
    void showAnswered();

    TFormDefinition definition;
    // Each control with its definition, in creation order.
    std::vector<std::pair<const TControlDefinition *, QWidget *>> controls;
    int textHeight = TDesignScale::designTextHeight;
    double layoutScale = 1;
    // The screen's ratio that the window was last fitted at.
    qreal fittedRatio = 0;
    // The monitor that the window was last fitted on, where its screen spans several.
    QRect fittedMonitor;
    // The client area at a layout scale of 1.
    QSize sizeAtFullScale;
    TPosition position = poDesigned;
    std::vector<QWidget *> topAlignedControls;
    QEventLoop *modalLoop = nullptr;
    TModalResult modalResult = mrNone;
    bool shownBefore = false;
    bool nativeWindowPrepared = false;
    bool paintedBefore = false;
    // Set while the window is to be shown once the window manager lets go of it or tells its
    // frame.
    bool showWhenAnswered = false;
    // Running while the window manager may still tell the frame asked for.
    QTimer frameAnswerDue;
    // A window's frame is known only once the window manager has framed it.
    QMargins assumedFrame;
    // Set while the window's place was taken with the assumed frame: whether that was for its
    // first showing.
    std::optional<bool> placedByAssumedFrame;
    // Where the client area was when the window was last hidden, and the same in device pixels
    // where the system says.
    QPoint lastClientPlace;
    std::optional<QPoint> lastDevicePlace;
    // What the window hears from the screen it is on.
    std::vector<QMetaObject::Connection> screenConnections;
    // A fit put off while the user drags the window, and how long it has been put off.
    QTimer fitWhenLetGo;
    QElapsedTimer fitPutOff;
};
