// The control kinds the windows are made of: thin Qt widgets, each adding the behaviour the
// program relies on where Qt's own differs.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <optional>

#include "JPEGImage.h"

// A text that sizes itself: one line as wide as its text, or wrapped within its width.
class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent);

    // Sets the text and sizes the label to it, wrapped within its width if word wrap is on.
    // Alignment and word wrap are set before the caption.
    void setCaption(const QString &caption);
    // Sizes the label to its text again, after its font or width changed.
    void fitToText();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines one text height apart, as many as it takes. The layout is
    // kept for painting until the font or the width the text wraps in changes.
    void layOutText();
    void adjustSizeToText();
    void drawText(QPainter &painter) const;
    // Draws the text once where it is not seen, so that Qt has its glyphs, which it keeps for
    // every later paint, before the first paint.
    void prepareGlyphs();

    QTextLayout textLayout;
    int lineHeight = 0;
};

// A picture area of its picture's size, times the window's layout scale, that decodes only the
// drawing it shows (shownAt), at the first paint. A faulty picture is reported and left blank.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);

    // The picture's JPEG stream is read in place from the program's resources, and so is its
    // drawing at twice the size where there is one.
    void loadPicture(const QString &resourcePath);
    // The picture at its own size.
    TJPEGImage *Picture() const;
    // 1 unless the window is made smaller to fit its screen.
    void setLayoutScale(double scale);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture as a device of this pixel ratio shows it at the layout scale, made when first
    // asked for and kept until another ratio or scale is asked for.
    const QImage &shownAt(qreal devicePixelRatio);
    const QImage &drawingAtTwiceTheSize();
    // Makes the picture as the window's screen shows it, once the window is on its way there.
    void prepareForShowing();
    // Reports a picture that cannot be decoded, once, and leaves the area blank from then on.
    void dropFaultyPicture();

    std::unique_ptr<TJPEGImage> picture;
    QString twiceTheSizePath;
    std::unique_ptr<TJPEGImage> twiceTheSize;
    QImage shown;
    double layoutScale = 1;
};

// A push button that is pressed by Space, or by an unmodified Enter, only while it has the
// focus; it is drawn as the default button meanwhile. The arrow keys move the focus on
// through the tab order.
class TButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A drop-down list whose edit part takes any text and keeps it as typed. While typing, the
// rest of the first item that starts with the typed text (in any case) is appended and
// selected. Backspace and Delete delete without completing again and clear the selected
// item. Text put in any other way, pasted or undone, is left as it is; its edit part is a
// TLineEdit. Its drop-down arrow is shown at any height, in every style.
class TComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent);

protected:
    // Keys and input method text reach the selector itself, which hands them on to its edit
    // part; what each one does to the text is noted here, before the edit part changes it.
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class TextEdit { Other, Typing, Deleting };

    static TextEdit editMadeBy(const QKeyEvent &event);
    void handleTextEdited(const QString &text);
    void completeTypedText(const QString &text);
    void setItemIndexKeepingText(int index);
    [[nodiscard]] bool styleDrawsArrow() const;

    TextEdit editInProgress = TextEdit::Other;
    // Whether the style draws the arrow at the current size: found at the first paint after
    // a change of size or style.
    std::optional<bool> arrowDrawnByStyle;
};

// A single-line edit that takes a text of any length, where Qt's own stops at 32,767
// characters, and takes the keys as they come, as with no input method, while the input
// method's daemon is away (watchInputMethod).
class TLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLineEdit(QWidget *parent);

protected:
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};

// A single-line entry that takes any text and selects it all whenever the focus arrives
// other than by a mouse click.
class TEdit : public TLineEdit
{
    Q_OBJECT
public:
    using TLineEdit::TLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
