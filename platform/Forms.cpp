#include "Forms.h"

#include "ApplicationIcon.h"
#include "Controls.h"
#include "ErrorReports.h"
#include "Placement.h"
#include "WindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMetaMethod>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->geometry());
    return areas;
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

TDesignScale::TDesignScale(int textHeight)
    : textHeight(textHeight)
{
}

int TDesignScale::operator()(int designed) const
{
    if (textHeight == designTextHeight)
        return designed;
    return int(std::lround(double(designed) * textHeight / designTextHeight));
}

TForm::TForm(QWidget *owner)
    : QWidget(owner,
              owner ? Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                    : Qt::Window)
{
}

void TForm::loadDefinition(const TFormDefinition &definition)
{
    setObjectName(definition.Name);
    setWindowTitle(definition.Caption);
    setBackgroundRole(colorRole(definition.Color));
    position = definition.Position;

    const TDesignScale scale(textLineHeight(toQFont(definition.Font)));
    setFont(toQFont(scaledFont(definition.Font, scale)));
    resize(scale(definition.ClientWidth), scale(definition.ClientHeight));

    std::vector<std::pair<int, QWidget *>> focusableControls;
    QRect extent;
    for (const TControlDefinition &controlDefinition : definition.Controls) {
        QWidget *control = createControl(controlDefinition, scale);
        extent |= control->geometry();
        if (controlDefinition.TabOrder >= 0)
            focusableControls.emplace_back(controlDefinition.TabOrder, control);
    }
    orderTabStops(std::move(focusableControls));
    if (definition.AutoSize) {
        setFixedSize(extent.right() + 1, extent.bottom() + 1);
        // A window of fixed size has nothing to maximise; a box that did nothing would be offered.
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    }
    alignControls();
}

QWidget *TForm::createControl(const TControlDefinition &definition, const TDesignScale &scale)
{
    // A control is named, placed and given its font before it gets its text, so that the text
    // is laid out once, in its own font.
    const auto placed = [&](auto *control) {
        control->setObjectName(definition.Name);
        control->setGeometry(scale(definition.Left), scale(definition.Top), scale(definition.Width),
                             scale(definition.Height));
        if (definition.Font)
            control->setFont(toQFont(scaledFont(*definition.Font, scale)));
        return control;
    };
    QWidget *control = nullptr;
    switch (definition.Kind) {
    case TControlKind::Label:
        control = placed(new TLabel(this));
        break;
    case TControlKind::Image:
        control = placed(new TImage(this));
        break;
    case TControlKind::Button: {
        auto *button = placed(new TButton(this));
        button->setText(definition.Caption);
        if (!definition.OnClick.isEmpty())
            bindClick(button, definition.OnClick);
        control = button;
        break;
    }
    case TControlKind::ComboBox: {
        auto *comboBox = placed(new TComboBox(this));
        comboBox->addItems(definition.Items);
        comboBox->setCurrentIndex(definition.ItemIndex);
        comboBox->setEditText(definition.Caption);
        control = comboBox;
        break;
    }
    case TControlKind::Edit: {
        auto *edit = placed(new TEdit(this));
        edit->setText(definition.Caption);
        control = edit;
        break;
    }
    }
    // A picture is shown at its own size, never scaled with the window.
    if (auto *image = qobject_cast<TImage *>(control); image && !definition.Picture.isEmpty())
        image->loadPicture(definition.Picture);

    if (auto *label = qobject_cast<TLabel *>(control)) {
        label->setAlignment(labelAlignment(definition.Alignment));
        // Labels are drawn transparent under the desktop's visual style, so their own
        // colour is kept but not painted.
        if (definition.Color) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, palette.color(colorRole(*definition.Color)));
            label->setPalette(palette);
        }
        label->setWordWrap(definition.WordWrap);
        label->setCaption(definition.Caption);
    }
    if (definition.Align == alTop)
        topAlignedControls.push_back(control);
    return control;
}

void TForm::bindClick(QAbstractButton *button, const QString &handlerName)
{
    const QByteArray signature = QMetaObject::normalizedSignature(
        (handlerName + QStringLiteral("(QObject*)")).toLatin1().constData());
    const int methodIndex = metaObject()->indexOfMethod(signature.constData());
    if (methodIndex < 0)
        throw std::logic_error("The window has no handler " + handlerName.toStdString());
    const QMetaMethod handler = metaObject()->method(methodIndex);
    connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
        QObject *sender = button;
        // Called directly, the handler runs inside this call, so an exception it throws
        // reaches the catch below without crossing Qt's event dispatch.
        try {
            handler.invoke(this, Qt::DirectConnection, Q_ARG(QObject *, sender));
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

QMargins TForm::knownOrOwnersFrameMargins() const
{
    // Before it is framed, a window's frame is best guessed from its owner's.
    if (const QWindow *handle = windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (const QWidget *owner = parentWidget(); owner && owner->windowHandle())
        return owner->windowHandle()->frameMargins();
    return {};
}

void TForm::placeForShowing(const QMargins &frame, bool firstShowing)
{
    const QSize outer = size().grownBy(frame);
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint frameOffset(frame.left(), frame.top());
    QPoint place = geometry().topLeft() - frameOffset;
    if (position == poScreenCenter || (position == poMainFormCenter && !owner)) {
        place = screenCenterPlace(QGuiApplication::primaryScreen()->availableGeometry(), outer,
                                  desktopArea(screenAreas()));
    } else if (position == poMainFormCenter) {
        place = firstShowing ? mainFormCenterPlace(owner->frameGeometry(), outer, screenAreas())
                             : keptPlace(QRect(lastClientPlace - frameOffset, outer),
                                         owner->frameGeometry(), screenAreas());
    }
    // Placed by its client area, which means the same to every window manager.
    setGeometry(QRect(place + frameOffset, size()));
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!shownBefore) {
        prepareNativeWindow();
        windowHandle()->installEventFilter(this);
    }
    if (!shownBefore || position == poMainFormCenter) {
        assumedFrame = knownOrOwnersFrameMargins();
        placeForShowing(assumedFrame, !shownBefore);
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
    // Once the window manager has framed the window, the first placement is redone if the
    // frame it assumed was not the real one.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        const QMargins frame = windowHandle()->frameMargins();
        windowHandle()->removeEventFilter(this);
        if (frame != assumedFrame)
            placeForShowing(frame, true);
    }
    return QWidget::eventFilter(watched, event);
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

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Qt drops a request to close a window that a modal window holds up. The user is shown
    // what holds it up instead: the modal window comes forward, asking for attention.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && isCloseRequest(eventType, message)) {
        QApplication::alert(modal);
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        modal->activateWindow();
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::prepareNativeWindow()
{
    if (nativeWindowPrepared)
        return;
    create();
    // The native window keeps the icon for the window's life.
    setIconImages(windowHandle(), applicationIconImages());
    nativeWindowPrepared = true;
}

void TForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(paintedBefore, true))
        emit firstPainted();
}
