#include "Forms.h"

#include "Controls.h"
#include "ErrorReports.h"
#include "NativeWindow.h"
#include "Placement.h"
#include "System.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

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
}

TForm::~TForm() = default;

void TForm::loadDefinition(const TFormDefinition &formDefinition)
{
    definition = formDefinition;
    setObjectName(definition.Name);
    setWindowTitle(definition.Caption);
    setBackgroundRole(colorRole(definition.Color));
    if (definition.AutoSize)
        setWindowFlags(fixedSizeWindowFlags(windowFlags()));
    textHeight = textLineHeight(toQFont(definition.Font));
    const TDesignScale scale(textHeight);
    // A window of its own asks its system for its frame before its controls are made, so that
    // the answer has come by the time it is shown; its native window is made at its size.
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
    fullScaleSize = size();
}

QSize TForm::sizeAtFullScale() const
{
    return fullScaleSize;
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
    // Asked again before it is on the screen, as a system that is not ready for it keeps it off
    // (TNativeWindow::show) and its owner takes a second click, it is the one showing already.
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
    if (!visible && native) {
        native->hide([this] { QWidget::setVisible(false); });
        return;
    }
    if (!visible || isVisible()) {
        QWidget::setVisible(visible);
        return;
    }
    prepareNativeWindow();
    native->show([this] { showNow(); });
}

void TForm::showNow()
{
    QWidget::setVisible(true);
    // Shown once its system was ready, with ShowModal already in its loop, it comes forward as
    // ShowModal brings it.
    if (modalLoop) {
        raise();
        activateWindow();
    }
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (native && native->handle(eventType, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::bringModalForward()
{
    // Qt drops what a person does to a window that a modal window holds up: a click, a key, a
    // request to close it. The user is shown what holds it up instead: the modal window comes
    // forward, restored if it was minimised, asking for attention.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        QApplication::alert(modal);
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        modal->activateWindow();
    }
}

void TForm::prepareNativeWindow()
{
    if (native)
        return;
    create();
    native = TNativeWindow::create(this);
    connect(native.get(), &TNativeWindow::turnedTo, this, &TForm::bringModalForward);
    // An owned window is placed by its owner, whose native window is made first.
    auto *owner = qobject_cast<TForm *>(parentWidget() ? parentWidget()->window() : nullptr);
    if (owner)
        owner->prepareNativeWindow();
    TFitLayout &layout = *this;
    fit = std::make_unique<TScreenFit>(this, *native, layout, definition.Position,
                                       owner ? owner->fit.get() : nullptr);
}

void TForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!std::exchange(paintedBefore, true))
        emit firstPainted();
}
