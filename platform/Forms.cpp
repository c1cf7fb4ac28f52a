#include "Forms.h"

#include "Controls.h"
#include "ErrorReports.h"
#include "Placement.h"
#include "System.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// How often a fit put off while a pointer button is held looks again, and for how long at most.
constexpr int pointerPollMs = 100;
constexpr qint64 longestPutOffMs = 30000;
// How long a window's first showing waits for the window manager to tell the frame it asked for.
// One that does not answer, or answers later, has the window placed again once it is framed.
constexpr int frameAnswerMs = 100;

// Every monitor of the desktop: each screen, or the monitors it spans where the system gives Qt
// several as one.
QList<QRect> monitorAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QList<QRect> monitors = monitorsOf(screen);
        if (monitors.isEmpty())
            areas.append(screen->geometry());
        else
            areas.append(monitors);
    }
    return areas;
}

// Where the screen spans several monitors, the one that monitorFor picks for a window with that
// place, or with none yet.
std::optional<QRect> monitorOf(const QScreen *screen, const std::optional<QRect> &window)
{
    const QList<QRect> monitors = monitorsOf(screen);
    if (monitors.isEmpty())
        return std::nullopt;
    return monitors[monitorFor(window, window ? QPoint() : QCursor::pos(), monitors)];
}

QRect workAreaFor(const QScreen *screen, const std::optional<QRect> &window)
{
    return workAreaOf(screen, monitorOf(screen, window));
}

// The window with the frame it is placed by.
QRect framedGeometry(const QWidget *window)
{
    const std::optional<QMargins> frame = frameOf(window->windowHandle());
    return frame ? window->geometry().marginsAdded(*frame) : window->frameGeometry();
}

Qt::Alignment labelAlignment(TAlignment alignment)
{
    return (alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}

TFont scaledFont(TFont font, const TDesignScale &scale)
{
    font.Height = scale(font.Height);
    return font;
}

} // namespace

TDesignScale::TDesignScale(int textHeight, double layoutScale)
    : factor(double(textHeight) / designTextHeight * layoutScale),
      layoutScale(layoutScale)
{
}

int TDesignScale::operator()(int designed) const
{
    return int(std::lround(designed * factor));
}

int TDesignScale::clientSize(int designed) const
{
    if (layoutScale >= 1)
        return (*this)(designed);
    // Rounded down, as far as the scale's own rounding allows.
    return int(std::floor(designed * factor + 1e-9));
}

double TDesignScale::layout() const
{
    return layoutScale;
}

TForm::TForm(QWidget *owner)
    : QWidget(owner,
              owner ? Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                    : Qt::Window)
{
    frameAnswerDue.setSingleShot(true);
    frameAnswerDue.setInterval(frameAnswerMs);
    connect(&frameAnswerDue, &QTimer::timeout, this, &TForm::showAnswered);
    fitWhenLetGo.setSingleShot(true);
    fitWhenLetGo.setInterval(pointerPollMs);
    connect(&fitWhenLetGo, &QTimer::timeout, this, &TForm::fitScreen);
}

void TForm::loadDefinition(const TFormDefinition &formDefinition)
{
    definition = formDefinition;
    setObjectName(definition.Name);
    setWindowTitle(definition.Caption);
    setBackgroundRole(colorRole(definition.Color));
    position = definition.Position;
    if (definition.AutoSize)
        setWindowFlags(fixedSizeWindowFlags(windowFlags()));
    textHeight = textLineHeight(toQFont(definition.Font));
    const TDesignScale scale(textHeight);
    // A window of its own asks the window manager for its frame before its controls are made,
    // so that the answer has come by the time it is shown; its native window is made at its size.
    if (!parentWidget()) {
        sizeToDefinition(scale);
        prepareNativeWindow();
    }
    setFont(toQFont(scaledFont(definition.Font, scale)));
    std::vector<std::pair<int, QWidget *>> focusableControls;
    for (const TControlDefinition &controlDefinition : definition.Controls) {
        if (findChild<QWidget *>(controlDefinition.Name, Qt::FindDirectChildrenOnly)) {
            throw std::logic_error("The window defines two controls named "
                                   + controlDefinition.Name.toStdString());
        }
        QWidget *control = createControl(controlDefinition, scale);
        if (!controlDefinition.Field.assign(*this, control)) {
            throw std::logic_error("The window has no field of its kind for the control "
                                   + controlDefinition.Name.toStdString());
        }
        controls.emplace_back(&controlDefinition, control);
        if (controlDefinition.TabOrder >= 0)
            focusableControls.emplace_back(controlDefinition.TabOrder, control);
    }
    orderTabStops(std::move(focusableControls));
    sizeToDefinition(scale);
    sizeAtFullScale = size();
}

void TForm::layOut(double layoutScale)
{
    const TDesignScale scale(textHeight, layoutScale);
    setFont(toQFont(scaledFont(definition.Font, scale)));
    for (const auto &[controlDefinition, control] : controls)
        placeControl(control, *controlDefinition, scale);
    sizeToDefinition(scale);
}

void TForm::sizeToDefinition(const TDesignScale &scale)
{
    if (definition.AutoSize) {
        QRect extent;
        for (const auto &[controlDefinition, control] : controls)
            extent |= control->geometry();
        setFixedSize(extent.right() + 1, extent.bottom() + 1);
    } else {
        resize(scale.clientSize(definition.ClientWidth), scale.clientSize(definition.ClientHeight));
    }
    alignControls();
}

void TForm::placeControl(QWidget *control, const TControlDefinition &definition,
                         const TDesignScale &scale)
{
    control->setGeometry(scale(definition.Left), scale(definition.Top), scale(definition.Width),
                         scale(definition.Height));
    if (definition.Font)
        control->setFont(toQFont(scaledFont(*definition.Font, scale)));
    if (auto *label = qobject_cast<TLabel *>(control)) {
        // Wrapped in a wider face than designed, a text may take more lines than its room: it
        // is cut off at the next control below rather than painted under it.
        if (definition.WordWrap) {
            if (const auto room = roomBelow(control->geometry(), designedPlaces(scale, control)))
                label->setMaximumHeight(*room);
        }
        label->fitToText();
    } else if (auto *image = qobject_cast<TImage *>(control))
        image->setLayoutScale(scale.layout());
}

QList<QRect> TForm::designedPlaces(const TDesignScale &scale, const QWidget *except) const
{
    QList<QRect> places;
    for (const TControlDefinition &other : definition.Controls) {
        if (other.Name != except->objectName())
            places.append(QRect(scale(other.Left), scale(other.Top), scale(other.Width),
                                scale(other.Height)));
    }
    return places;
}

QWidget *TForm::createControl(const TControlDefinition &definition, const TDesignScale &scale)
{
    switch (definition.Kind) {
    case TControlKind::Label:
        return createLabel(definition, scale);
    case TControlKind::Image:
        return createImage(definition, scale);
    case TControlKind::Button:
        return createButton(definition, scale);
    case TControlKind::ComboBox:
        return createComboBox(definition, scale);
    case TControlKind::Edit:
        return createEdit(definition, scale);
    }
    throw std::logic_error("The control " + definition.Name.toStdString() + " has no kind");
}

// A control is named, placed and given its font before it gets its text, so that the text is
// laid out once, in its own font.
void TForm::addControl(QWidget *control, const TControlDefinition &definition,
                       const TDesignScale &scale)
{
    control->setObjectName(definition.Name);
    placeControl(control, definition, scale);
    if (definition.Align == alTop)
        topAlignedControls.push_back(control);
}

QWidget *TForm::createLabel(const TControlDefinition &definition, const TDesignScale &scale)
{
    auto *label = new TLabel(this);
    label->setAlignment(labelAlignment(definition.Alignment));
    // Labels are drawn transparent under the desktop's visual style, so their own colour is
    // kept but painted only where the style is off as the window is made.
    // The label's own background role, not the window's face it would inherit, keeps its text
    // in the window's text colour.
    if (definition.Color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colorOf(*definition.Color));
        label->setPalette(palette);
        label->setBackgroundRole(QPalette::Window);
        label->setAutoFillBackground(!visualStylesActive());
    }
    label->setWordWrap(definition.WordWrap);
    addControl(label, definition, scale);
    label->setCaption(definition.Caption);
    return label;
}

QWidget *TForm::createImage(const TControlDefinition &definition, const TDesignScale &scale)
{
    auto *image = new TImage(this);
    addControl(image, definition, scale);
    if (!definition.Picture.isEmpty())
        image->loadPicture(definition.Picture);
    return image;
}

QWidget *TForm::createButton(const TControlDefinition &definition, const TDesignScale &scale)
{
    auto *button = new TButton(this);
    addControl(button, definition, scale);
    button->setText(definition.Caption);
    if (definition.OnClick)
        bindClick(button, definition);
    return button;
}

QWidget *TForm::createComboBox(const TControlDefinition &definition, const TDesignScale &scale)
{
    auto *comboBox = new TComboBox(this);
    addControl(comboBox, definition, scale);
    comboBox->addItems(definition.Items);
    comboBox->setCurrentIndex(definition.ItemIndex);
    comboBox->setEditText(definition.Caption);
    return comboBox;
}

QWidget *TForm::createEdit(const TControlDefinition &definition, const TDesignScale &scale)
{
    auto *edit = new TEdit(this);
    addControl(edit, definition, scale);
    edit->setText(definition.Caption);
    return edit;
}

void TForm::bindClick(QAbstractButton *button, const TControlDefinition &definition)
{
    const std::function<void(QObject *)> handler = definition.OnClick.boundTo(*this);
    if (!handler) {
        throw std::logic_error("The window has no handler for the control "
                               + definition.Name.toStdString());
    }
    connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
        // The handler runs inside this call, so an exception it throws reaches the catch below
        // without crossing Qt's event dispatch.
        try {
            handler(button);
        } catch (const std::exception &error) {
            showException(error);
        }
    });
}

void TForm::orderTabStops(std::vector<std::pair<int, QWidget *>> focusableControls)
{
    std::stable_sort(focusableControls.begin(), focusableControls.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < focusableControls.size(); ++i)
        QWidget::setTabOrder(focusableControls[i - 1].second, focusableControls[i].second);
    // The first control in tab order has the focus when the window first becomes active.
    if (!focusableControls.empty())
        focusableControls.front().second->setFocus();
}

void TForm::alignControls()
{
    for (QWidget *control : topAlignedControls)
        control->setGeometry(0, control->y(), width(), control->height());
}

void TForm::Show()
{
    show();
}

TModalResult TForm::ShowModal()
{
    // Asked again before it is on the screen, as a window manager that has fallen behind keeps
    // it off (showWhenAnswered) and its owner takes a second click, it is the one showing already.
    if (modalLoop)
        return mrNone;
    const QPointer<QWidget> activeBefore = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    modalResult = mrNone;
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop = nullptr;
    // The loop also ends when the application is told to quit.
    if (modalResult == mrNone)
        modalResult = mrCancel;

    hide();
    returnActivation(this, activeBefore);
    return modalResult;
}

QMargins TForm::frameBeforeShowing() const
{
    // Before it is framed, a window's frame is the one the window manager has told (answering
    // askForFrameExtents), else best guessed from its owner's, without a wait. A wrong guess is
    // mended once the frame is there.
    if (const std::optional<QMargins> own = frameOf(windowHandle()); own && !own->isNull())
        return *own;
    if (const QWidget *owner = parentWidget(); owner && owner->windowHandle()) {
        if (const std::optional<QMargins> owners = frameOf(owner->windowHandle()))
            return *owners;
    }
    return {};
}

QRect TForm::openingWorkArea(const QMargins &frame) const
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (position == poMainFormCenter && owner)
        return workAreaFor(owner->screen(), framedGeometry(owner));
    if (position == poScreenCenter || position == poMainFormCenter)
        return workAreaFor(QGuiApplication::primaryScreen(), std::nullopt);
    return currentWorkArea(frame);
}

std::optional<QRect> TForm::currentMonitor(const QMargins &frame) const
{
    const QRect outer(geometry().topLeft() - QPoint(frame.left(), frame.top()),
                      size().grownBy(frame));
    return monitorOf(windowHandle()->screen(), outer);
}

QRect TForm::currentWorkArea(const QMargins &frame) const
{
    return workAreaOf(windowHandle()->screen(), currentMonitor(frame));
}

void TForm::placeForShowing(const QMargins &frame, bool firstShowing, const QRect &workArea)
{
    // A window of fixed size is placed at that size, whatever size the window manager gave it
    // as it mapped it (jwm maximises some).
    const QSize client = definition.AutoSize ? minimumSize() : size();
    const QSize outer = client.grownBy(frame);
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint frameOffset(frame.left(), frame.top());
    QPoint place = geometry().topLeft() - frameOffset;
    if (position == poScreenCenter || (position == poMainFormCenter && !owner)) {
        place = screenCenterPlace(workArea, outer, desktopArea(monitorAreas()));
    } else if (position == poMainFormCenter) {
        place = firstShowing ? mainFormCenterPlace(framedGeometry(owner), outer, monitorAreas())
                             : keptPlace(QRect(lastClientPlace - frameOffset, outer),
                                         framedGeometry(owner), monitorAreas());
        // Wholly on the main window's monitor, clear of its panels.
        place = insideWorkArea(QRect(place, outer), workArea);
    }
    // Placed by its client area, which means the same to every window manager.
    setGeometry(QRect(place + frameOffset, client));
    // Where it was left, to the device pixel, which its device-independent place may miss.
    if (!firstShowing && lastDevicePlace && place + frameOffset == lastClientPlace)
        moveClientInDevicePixels(windowHandle(), *lastDevicePlace);
}

bool TForm::fitWorkArea(const QMargins &frame, const QRect &workArea)
{
    const double ratio = windowHandle()->screen()->devicePixelRatio();
    const double scale =
        fittingLayoutScale(sizeAtFullScale, ratio, frame * ratio, workArea.size() * ratio);
    if (scale == layoutScale)
        return false;
    layoutScale = scale;
    layOut(scale);
    return true;
}

void TForm::cutToWorkArea(const QMargins &frame, const QRect &workArea)
{
    // Some window managers (icewm) push a window taller than the work area up until its
    // bottom fits, its title bar under a panel at the top: the window is cut to fit instead,
    // and clips its layout, as it does when the user makes it smaller.
    if (definition.AutoSize)
        return;
    const QSize cut = size().boundedTo(workArea.size().shrunkBy(frame));
    if (cut != size())
        resize(cut);
}

void TForm::followScreen(QScreen *screen)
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
    const auto fitLater = [this] { QTimer::singleShot(0, this, &TForm::fitScreen); };
    screenConnections = {
        connect(screen, &QScreen::geometryChanged, this, fitLater),
        connect(screen, &QScreen::availableGeometryChanged, this, fitLater),
    };
    fitLater();
}

void TForm::fitScreen()
{
    // A maximised window fills its screen, and the window manager gives it its size.
    if (!windowHandle()->isExposed()
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Taken to another monitor by a drag, the window is fitted once the user lets go of it: some
    // window managers (xfwm4) drop what it asks for until then. A button held down much longer
    // than a drag takes does not keep it from being fitted.
    if (isPointerButtonHeld()) {
        if (!fitPutOff.isValid())
            fitPutOff.start();
        if (!fitPutOff.hasExpired(longestPutOffMs)) {
            fitWhenLetGo.start();
            return;
        }
    }
    fitPutOff.invalidate();
    // A window keeps the fit and the place it was shown with until the window manager has told
    // its frame.
    const std::optional<QMargins> knownFrame = frameOf(windowHandle());
    if (!knownFrame)
        return;
    const QMargins frame = *knownFrame;
    const std::optional<QRect> monitor = currentMonitor(frame);
    fittedMonitor = monitor.value_or(QRect());
    const QRect workArea = workAreaOf(windowHandle()->screen(), monitor);
    const bool rescaled = fitWorkArea(frame, workArea);
    // On a screen of another ratio, Qt keeps the window's device pixels, not its size. On the
    // same one, the window keeps the size the window manager gave it: a tiling one (i3) does not
    // answer a request for another.
    const qreal ratio = windowHandle()->devicePixelRatio();
    if (!rescaled && std::exchange(fittedRatio, ratio) != ratio) {
        layOut(layoutScale);
        // Its size in device-independent pixels may be the same at both ratios, and Qt then
        // keeps the native window as it was: the native window is given it again, with the size
        // hints that Qt writes for it made exact before the window manager reads them.
        const TWindowManagerHold hold(windowHandle());
        windowHandle()->resize(size());
        keepSizeHintsExact(windowHandle());
    }
    cutToWorkArea(frame, workArea);
    // Placed by a frame only assumed, and wrongly: placed again as it was shown, with the real one,
    // in the work area it was placed in.
    if (const std::optional<bool> firstShowing = std::exchange(placedByAssumedFrame, std::nullopt);
        firstShowing && (rescaled || frame != assumedFrame)) {
        placeForShowing(frame, *firstShowing, workArea);
        return;
    }
    const QPoint frameOffset(frame.left(), frame.top());
    const QRect outer(geometry().topLeft() - frameOffset, size().grownBy(frame));
    const QPoint place = insideWorkArea(outer, workArea);
    if (place != outer.topLeft())
        setGeometry(QRect(place + frameOffset, size()));
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!shownBefore || position == poMainFormCenter) {
        fittedRatio = windowHandle()->devicePixelRatio();
        const QRect workArea = openingWorkArea(assumedFrame);
        fitWorkArea(assumedFrame, workArea);
        cutToWorkArea(assumedFrame, workArea);
        placeForShowing(assumedFrame, !shownBefore, workArea);
        placedByAssumedFrame = !shownBefore;
        // Fitted again once the window manager has framed it, at its first expose or, for some
        // (fluxbox), only as it announces the frame.
        windowHandle()->installEventFilter(this);
    }
    // An owned window is the main window's; the window manager forgets this with every hiding.
    if (parentWidget())
        keepOffTaskbar(windowHandle());
    shownBefore = true;
}

void TForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Kept as the window goes, while it is still framed: once a window manager lets the window
    // go, it may leave the client area where the frame was, metacity does, and Qt then takes
    // that for the window's place.
    if (!event->spontaneous())
        lastClientPlace = geometry().topLeft();
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window is exposed once Qt has taken the event in.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TForm::fitScreen, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Where one screen spans several monitors, a window taken to another monitor stays on its
    // screen: it is fitted to that monitor as a window taken to another screen is to that screen,
    // once it is placed for showing.
    if (fittedMonitor.isNull() || placedByAssumedFrame || !isVisible())
        return;
    const std::optional<QRect> monitor =
        currentMonitor(frameOf(windowHandle()).value_or(QMargins()));
    if (monitor && *monitor != fittedMonitor)
        QTimer::singleShot(0, this, &TForm::fitScreen);
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    alignControls();
}

void TForm::closeEvent(QCloseEvent *event)
{
    // A closed window is hidden, never destroyed: Qt gives up the native window of a window
    // whose close it accepts, and with it what the window manager or the user set on it.
    event->ignore();
    hide();
    if (modalLoop) {
        modalResult = mrCancel;
        modalLoop->quit();
    }
    emit closed();
}

void TForm::setVisible(bool visible)
{
    if (!visible || isVisible()) {
        if (!visible)
            showWhenAnswered = false;
        if (!visible && isVisible())
            lastDevicePlace = clientPlaceInDevicePixels(windowHandle());
        QWidget::setVisible(visible);
        return;
    }
    prepareNativeWindow();
    // Hidden a moment ago, the window may still be held by a window manager that has fallen
    // behind: it is shown once let go of (nativeEvent), however long that takes, as what Qt
    // writes and asks for as it shows the window is for a window let go of. Shown first, it is
    // shown once the window manager has told the frame it asked for, to be placed with it, or
    // once the window manager has had a while to answer.
    showWhenAnswered = (shownBefore && isHeldByWindowManager(windowHandle()))
        || (frameAnswerDue.isActive() && !frameOf(windowHandle()));
    if (showWhenAnswered)
        return;
    if (!shownBefore || position == poMainFormCenter) {
        // An owned window opens on its owner's screen, at that screen's scale.
        if (const QWidget *owner = parentWidget())
            windowHandle()->setScreen(owner->window()->screen());
        // Asked of the window manager before it is held.
        assumedFrame = frameBeforeShowing();
    }
    // Qt writes the window's size hints as it maps it, with a resize step at scales such as
    // 150 %: the window manager reads them once they are exact.
    const TWindowManagerHold hold(windowHandle());
    QWidget::setVisible(true);
    keepSizeHintsExact(windowHandle());
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // A busy program can take in its window's mapping after the user has minimised the window.
    // Qt is not told of it: it would make a modal window active as it takes the mapping in, and
    // so restore it. It is told of the mapping that comes when the window is restored.
    if (isUndoneMapping(eventType, message))
        return true;
    if (definition.AutoSize && keepFixedSize(windowHandle(), eventType, message, result))
        return true;
    if (showWhenAnswered
        && (isHoldChange(eventType, message) || isFrameExtentsChange(eventType, message)))
        QMetaObject::invokeMethod(this, &TForm::showAnswered, Qt::QueuedConnection);
    if (isSizeHintsChange(eventType, message))
        keepSizeHintsExact(windowHandle());
    // Qt takes the new frame in once this event is handled.
    if (isFrameExtentsChange(eventType, message))
        QMetaObject::invokeMethod(this, &TForm::fitScreen, Qt::QueuedConnection);
    // Qt drops what a person does to a window that a modal window holds up: a click, a key, a
    // request to close it. The user is shown what holds it up instead: the modal window comes
    // forward, restored if it was minimised, asking for attention.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && isTurnToWindow(eventType, message)) {
        QApplication::alert(modal);
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        modal->activateWindow();
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::showAnswered()
{
    if (!std::exchange(showWhenAnswered, false))
        return;
    // Put off again where the answer is not the one awaited.
    show();
    if (isVisible() && modalLoop) {
        raise();
        activateWindow();
    }
}

void TForm::prepareNativeWindow()
{
    if (nativeWindowPrepared)
        return;
    create();
    // A window of its own is placed with the frame it will have (frameBeforeShowing): asked for
    // now, the window manager answers while the window is prepared and its controls made.
    if (!parentWidget() && askForFrameExtents(windowHandle()))
        frameAnswerDue.start();
    // The native window keeps the icon for the window's life.
    setApplicationIcon(windowHandle());
    connect(windowHandle(), &QWindow::screenChanged, this, &TForm::followScreen);
    followScreen(windowHandle()->screen());
    nativeWindowPrepared = true;
}

void TForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(paintedBefore, true))
        emit firstPainted();
}
