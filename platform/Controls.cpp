#include "Controls.h"

#include "ErrorReports.h"
#include "Fonts.h"
#include "PictureVariants.h"
#include "System.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QResource>
#include <QScopedValueRollback>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <cmath>
#include <limits>

namespace {

constexpr int maximumVisibleItems = 8;
constexpr int unlimitedLength = std::numeric_limits<int>::max();

} // namespace

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString &caption)
{
    setText(caption);
    fitToText();
}

void TLabel::fitToText()
{
    layOutText();
    adjustSizeToText();
}

void TLabel::layOutText()
{
    QTextOption option(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textLayout.setFont(font());
    textLayout.setText(text());
    textLayout.setTextOption(option);
    lineHeight = textLineHeight(font());
    int lines = 0;
    textLayout.beginLayout();
    for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
        if (wordWrap())
            line.setLineWidth(width());
        line.setPosition(QPointF(0, lines * lineHeight));
        ++lines;
    }
    textLayout.endLayout();
}

void TLabel::adjustSizeToText()
{
    // A laid-out text has at least one line, even when empty.
    const int textWidth = wordWrap() ? width() : qRound(textLayout.lineAt(0).horizontalAdvance());
    resize(textWidth, textLayout.lineCount() * lineHeight);
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layOutText();
}

void TLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (wordWrap() && event->size().width() != event->oldSize().width())
        layOutText();
}

void TLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Drawn while the window manager maps the window, after the window has been handed to it:
    // the first paint then only copies the glyphs.
    QMetaObject::invokeMethod(this, &TLabel::prepareGlyphs, Qt::QueuedConnection);
}

void TLabel::prepareGlyphs()
{
    if (!isVisible())
        return;
    // Qt keeps a glyph by its place to a fraction of a device pixel: the text is drawn at that
    // fraction of the label's place in its window, into a picture of one pixel, where none of it
    // shows.
    const qreal ratio = devicePixelRatioF();
    QImage unseen(1, 1, QImage::Format_RGB32);
    unseen.setDevicePixelRatio(ratio);
    const QPointF place = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    QPainter painter(&unseen);
    painter.translate(QPointF(place.x() - std::floor(place.x()), place.y() - std::floor(place.y()))
                      / ratio);
    drawText(painter);
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawText(painter);
}

void TLabel::drawText(QPainter &painter) const
{
    painter.setPen(palette().color(foregroundRole()));
    const qreal lineWidth = textLayout.lineCount() ? textLayout.lineAt(0).naturalTextWidth() : 0;
    // A single line is centred by hand: only wrapped lines have a width to centre in.
    const qreal left =
        !wordWrap() && alignment().testFlag(Qt::AlignHCenter) ? (width() - lineWidth) / 2 : 0;
    // Given less room than its lines take, a text shows the lines that fit whole, never one cut
    // through its descenders.
    for (int line = 0; line < textLayout.lineCount() && (line + 1) * lineHeight <= height(); ++line)
        textLayout.lineAt(line).draw(&painter, QPointF(left, 0));
}

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
}

namespace {

// A picture's JPEG stream, read in place from the program's resources.
std::unique_ptr<TJPEGImage> pictureFromResource(const QString &resourcePath)
{
    const QResource resource(resourcePath);
    if (!resource.isValid())
        throw EJPEGError("The picture " + resourcePath.toStdString() + " is missing");
    return std::make_unique<TJPEGImage>(resource.uncompressedData());
}

// A view of the image's pixels, not a copy, for the device pixel ratio it is drawn for.
QImage atRatio(const QImage &image, qreal devicePixelRatio)
{
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                image.format());
    view.setDevicePixelRatio(devicePixelRatio);
    return view;
}

} // namespace

void TImage::loadPicture(const QString &resourcePath)
{
    try {
        picture = pictureFromResource(resourcePath);
        resize(picture->size() * layoutScale);
        if (const QString path = pathOfTwiceTheSize(resourcePath); QResource(path).isValid())
            twiceTheSizePath = path;
    } catch (const EJPEGError &) {
        postException(std::current_exception());
    }
}

TJPEGImage *TImage::Picture() const
{
    return picture.get();
}

void TImage::setLayoutScale(double scale)
{
    layoutScale = scale;
    shown = QImage();
    if (picture)
        resize(picture->size() * layoutScale);
}

const QImage &TImage::drawingAtTwiceTheSize()
{
    if (!twiceTheSize) {
        twiceTheSize = pictureFromResource(twiceTheSizePath);
        if (twiceTheSize->size() != picture->size() * 2)
            throw EJPEGError("The picture " + twiceTheSizePath.toStdString()
                             + " is not drawn at twice the size of the picture");
    }
    return twiceTheSize->bitmap();
}

const QImage &TImage::shownAt(qreal devicePixelRatio)
{
    if (!shown.isNull() && shown.devicePixelRatio() == devicePixelRatio)
        return shown;
    // The window's layout scale takes the picture to fewer device pixels, as a lower ratio would.
    const TPictureVariant variant =
        pictureVariantFor(picture->size(), devicePixelRatio * layoutScale);
    const bool fromTwiceTheSize = variant.drawnAt == 2 && !twiceTheSizePath.isEmpty();
    const QImage &drawing = fromTwiceTheSize ? drawingAtTwiceTheSize() : picture->bitmap();
    const bool pixelForPixel = drawing.size() == variant.shownSize;
    // Resampled once, here, for every later paint.
    shown =
        pixelForPixel ? atRatio(drawing, devicePixelRatio) : resampled(drawing, variant.shownSize);
    shown.setDevicePixelRatio(devicePixelRatio);
    // The drawing at twice the size is kept only while it is shown as it is.
    if (!(fromTwiceTheSize && pixelForPixel))
        twiceTheSize.reset();
    return shown;
}

void TImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Decoded while the window manager maps the window, after the window has been handed to it,
    // rather than at the first paint, which then only draws.
    if (picture && shown.isNull())
        QMetaObject::invokeMethod(this, &TImage::prepareForShowing, Qt::QueuedConnection);
}

void TImage::prepareForShowing()
{
    if (!picture || !isVisible())
        return;
    try {
        shownAt(devicePixelRatioF());
    } catch (const EJPEGError &) {
        dropFaultyPicture();
    }
}

void TImage::dropFaultyPicture()
{
    picture.reset();
    twiceTheSize.reset();
    shown = QImage();
    postException(std::current_exception());
}

void TImage::paintEvent(QPaintEvent *event)
{
    if (!picture)
        return;
    QPainter painter(this);
    try {
        // The device painted on, which may be another than the window's screen.
        const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
        const QImage &image = shownAt(ratio);
        if (image.format() == QImage::Format_RGB32) {
            painter.drawImage(QPoint(0, 0), image);
            return;
        }
        // The drawing in its own colours, converted a band of rows at a time where it is to be
        // painted: the screen then takes each band as it is, as it takes a resampled picture.
        constexpr int bandRows = 32;
        const QRect rows = QRectF(QRectF(event->rect()).topLeft() * ratio,
                                  QRectF(event->rect()).bottomRight() * ratio)
                               .toAlignedRect()
                               .intersected(image.rect());
        for (int top = rows.top() - rows.top() % bandRows; top <= rows.bottom(); top += bandRows) {
            QImage band = rowsIn32Bits(image, top, std::min(bandRows, image.height() - top));
            band.setDevicePixelRatio(ratio);
            painter.drawImage(QPointF(0, top / ratio), band);
        }
    } catch (const EJPEGError &) {
        dropFaultyPicture();
    }
}

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    // An auto-default button takes the default look while it has the focus.
    setAutoDefault(true);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    constexpr Qt::KeyboardModifiers chordModifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & chordModifiers)
            event->ignore();
        else
            click();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    auto *edit = new TLineEdit(this);
    edit->setPalette(palette());
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(maximumVisibleItems);
    // Qt's own completer would make the end of editing look items up regardless of case and
    // rewrite a typed text in the item's case; completion is done here instead.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::handleTextEdited);
}

TComboBox::TextEdit TComboBox::editMadeBy(const QKeyEvent &event)
{
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return TextEdit::Deleting;
    // A key types what it carries, unless it is a shortcut such as Ctrl+V or Ctrl+Z.
    const QString text = event.text();
    const bool shortcut = event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return !shortcut && !text.isEmpty() && text.front().isPrint() ? TextEdit::Typing
                                                                  : TextEdit::Other;
}

void TComboBox::keyPressEvent(QKeyEvent *event)
{
    const QScopedValueRollback edit(editInProgress, editMadeBy(*event));
    QComboBox::keyPressEvent(event);
}

void TComboBox::inputMethodEvent(QInputMethodEvent *event)
{
    const QScopedValueRollback edit(
        editInProgress, event->commitString().isEmpty() ? TextEdit::Other : TextEdit::Typing);
    QComboBox::inputMethodEvent(event);
}

void TComboBox::handleTextEdited(const QString &text)
{
    switch (editInProgress) {
    case TextEdit::Typing:
        completeTypedText(text);
        break;
    case TextEdit::Deleting:
        setItemIndexKeepingText(-1);
        break;
    case TextEdit::Other:
        break;
    }
}

void TComboBox::completeTypedText(const QString &text)
{
    QLineEdit *edit = lineEdit();
    if (text.isEmpty() || edit->cursorPosition() != text.size())
        return;
    for (int index = 0; index < count(); ++index) {
        const QString item = itemText(index);
        if (!item.startsWith(text, Qt::CaseInsensitive))
            continue;
        setItemIndexKeepingText(index);
        edit->setText(text + item.mid(text.size()));
        edit->setSelection(text.size(), item.size() - text.size());
        return;
    }
}

void TComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (!arrowDrawnByStyle)
        arrowDrawnByStyle = styleDrawsArrow();
    if (*arrowDrawnByStyle)
        return;
    QStyleOptionComboBox comboBoxOption;
    initStyleOption(&comboBoxOption);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = style()->subControlRect(QStyle::CC_ComboBox, &comboBoxOption,
                                               QStyle::SC_ComboBoxArrow, this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);
}

void TComboBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        arrowDrawnByStyle.reset();
    QComboBox::changeEvent(event);
}

void TComboBox::resizeEvent(QResizeEvent *event)
{
    arrowDrawnByStyle.reset();
    QComboBox::resizeEvent(event);
}

// Some styles leave the arrow out of an editable drop-down list lower than they would draw it
// (Adwaita, below 29 pixels, as the selector is at 100 %). Whether this one does is seen by
// drawing the control with and without its arrow and comparing where the arrow would be.
bool TComboBox::styleDrawsArrow() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const auto drawn = [&](QStyle::SubControls parts) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        option.subControls = parts;
        style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
        return image.copy(arrow);
    };
    const QStyle::SubControls all = QStyle::SC_All;
    return drawn(all) != drawn(all & ~QStyle::SC_ComboBoxArrow);
}

// Choosing an item would overwrite the edit part with the item's text.
void TComboBox::setItemIndexKeepingText(int index)
{
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    setCurrentIndex(index);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

TLineEdit::TLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(unlimitedLength);
    watchInputMethod();
}

// Qt hands an input method only the keys of an object that takes one: the keys of an edit that
// does not reach it as they are typed.
QVariant TLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled && inputMethodIsAway())
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    TLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}
