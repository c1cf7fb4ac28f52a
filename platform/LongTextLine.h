// The part of one long line of text that a field shows, laid out alone. Qt's line edit lays
// out, measures and draws its whole text at every paint; for a pasted megabyte that takes most
// of a second, where the part a field can show is a few hundred characters.
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <utility>

class QFont;
class QPainter;

// The field a line is shown in: how wide it is, and how its text is aligned and set.
struct TLineField
{
    int width = 0;
    // Visual, as QStyle::visualAlignment gives it.
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Text being composed by an input method, shown at the caret before it is committed.
struct TComposedText
{
    QString text;
    // The caret's place within it.
    int caret = 0;
    QList<QTextLayout::FormatRange> formats;
};

// Scrolls as Qt's line edit does, by the same rules: only as far as it takes to show the caret,
// the caret at the right edge when it went past it and at the left edge when it went before
// it, and the end of the text never left of the right edge once the text is wider than the
// field. Where it is scrolled to is kept from one layout to the next, as the first character
// shown and how far into it the field begins, so that the text's start never needs laying out.
// Positions are the text's own; x is taken from the field's left edge.
class TLongTextLine
{
public:
    // Lays out the part of `text` that the field shows, with the caret at `cursor`, scrolled
    // from where the previous layout left it.
    void layOut(const QString &text, int cursor, const QFont &font, const TLineField &field,
                const TComposedText &composed);

    // The position nearest to x, between characters or on the character under x.
    [[nodiscard]] int positionAt(
        qreal x, QTextLine::CursorPosition kind = QTextLine::CursorBetweenCharacters) const;
    [[nodiscard]] qreal xOf(int position) const;
    // The word around a position, as a double click selects it: from its start to its end,
    // less any spaces after it.
    [[nodiscard]] std::pair<int, int> wordAround(int position) const;

    // How far above its baseline the laid-out part reaches, and how tall its ink is.
    [[nodiscard]] int ascent() const;
    [[nodiscard]] int inkHeight() const { return partInkHeight; }

    // Draws the shown part with the field's left edge at `fieldLeft`, its line's top at `top`,
    // and the text from `selectionStart` to `selectionEnd` drawn as selected.
    void draw(QPainter *painter, qreal fieldLeft, qreal top, int selectionStart, int selectionEnd,
              const QTextCharFormat &selected, const QRectF &clip) const;
    void drawCaret(QPainter *painter, qreal fieldLeft, qreal top, int width) const;

private:
    [[nodiscard]] int scrolledLeft(int length, const TLineField &field) const;

    QTextLayout layout;
    // Where the laid-out part starts and ends in the text.
    int partStart = 0;
    int partEnd = 0;
    int caretInPart = 0;
    int composedCaret = 0;
    int partInkHeight = 0;
    // The field's left edge, in the laid-out part's own x.
    int left = 0;
    // Where the field was scrolled to: its first character, at least partly shown, and how far
    // into that character the field begins.
    int firstShown = 0;
    qreal intoFirstShown = 0;
};
