#include "LongTextLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace {

// The most characters a field can show: each is a pixel wide at least, but for marks and other
// characters of no width, of which a few are allowed for.
int charactersShownAtMost(int width)
{
    return qMax(width, 0) + 64;
}

// A part never starts or ends between the two halves of a character.
int keepingPairsWhole(const QString &text, int position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        ? position - 1
        : position;
}

} // namespace

void TLongTextLine::layOut(const QString &text, int cursor, const QFont &font,
                           const TLineField &field, const TComposedText &composed)
{
    const int length = int(text.size());
    cursor = qBound(0, cursor, length);
    firstShown = qBound(0, firstShown, length);
    // A caret further from the part shown last than a field can show is scrolled to from a
    // field's width away, so that the rules below put it at the edge it went past.
    const int reach = charactersShownAtMost(field.width);
    if (cursor + reach < firstShown) {
        firstShown = cursor;
        intoFirstShown = 0;
    } else if (cursor - reach > firstShown) {
        firstShown = cursor - reach;
        intoFirstShown = 0;
    }
    // Laid out with a field's width to spare on either side, for the rules may scroll the text
    // back by as much to keep its end at the right edge.
    partStart = keepingPairsWhole(text, qMax(0, qMin(firstShown, cursor) - reach));
    partEnd = keepingPairsWhole(text, qMin(length, qMax(firstShown, cursor) + reach));
    caretInPart = cursor - partStart;
    composedCaret = composed.text.isEmpty() ? 0 : composed.caret;

    const QString part = text.mid(partStart, partEnd - partStart);
    QTextOption option;
    option.setTextDirection(field.direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setFont(font);
    layout.setText(part);
    layout.setTextOption(option);
    if (composed.text.isEmpty()) {
        layout.setPreeditArea(-1, {});
        layout.clearFormats();
    } else {
        layout.setPreeditArea(caretInPart, composed.text);
        QList<QTextLayout::FormatRange> formats = composed.formats;
        for (QTextLayout::FormatRange &format : formats)
            format.start += caretInPart;
        layout.setFormats(formats);
    }
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    partInkHeight = QFontMetrics(font).boundingRect(part + composed.text).height();

    left = scrolledLeft(length, field);
    const QTextLine line = layout.lineAt(0);
    firstShown = partStart + line.xToCursor(left, QTextLine::CursorOnCharacter);
    intoFirstShown = left - line.cursorToX(firstShown - partStart);
}

// Where the field's left edge is in the laid-out part, by the rules of Qt's line edit, which
// keeps it in whole pixels.
int TLongTextLine::scrolledLeft(int length, const TLineField &field) const
{
    const QTextLine line = layout.lineAt(0);
    const int caretX = qRound(line.cursorToX(caretInPart));
    const int scrolled = qRound(line.cursorToX(firstShown - partStart) + intoFirstShown);
    // Where the part ends where the text does, how far the text reaches.
    const bool endLaidOut = partEnd == length;
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    if (partStart == 0 && endLaidOut && widthUsed <= field.width) {
        if (field.alignment & Qt::AlignRight)
            return widthUsed - field.width + 1;
        if (field.alignment & Qt::AlignHCenter)
            return (widthUsed - field.width) / 2;
        return 0;
    }
    if (caretX - scrolled >= field.width)
        return caretX - field.width + 1;
    if (caretX - scrolled < 0 && (!endLaidOut || scrolled < widthUsed))
        return caretX;
    if (endLaidOut && widthUsed - scrolled < field.width)
        return widthUsed - field.width + 1;
    return partStart == 0 ? qMax(0, scrolled) : scrolled;
}

int TLongTextLine::positionAt(qreal x, QTextLine::CursorPosition kind) const
{
    return partStart + layout.lineAt(0).xToCursor(x + left, kind);
}

qreal TLongTextLine::xOf(int position) const
{
    return layout.lineAt(0).cursorToX(position - partStart) - left;
}

std::pair<int, int> TLongTextLine::wordAround(int position) const
{
    const QString &part = layout.text();
    const int inPart = qBound(0, position - partStart, int(part.size()));
    const int start =
        layout.previousCursorPosition(qMin(inPart + 1, int(part.size())), QTextLayout::SkipWords);
    int end = layout.nextCursorPosition(start, QTextLayout::SkipWords);
    while (end > inPart && part.at(end - 1).isSpace())
        --end;
    return {partStart + start, partStart + end};
}

int TLongTextLine::ascent() const
{
    return qRound(layout.lineAt(0).ascent());
}

void TLongTextLine::draw(QPainter *painter, qreal fieldLeft, qreal top, int selectionStart,
                         int selectionEnd, const QTextCharFormat &selected,
                         const QRectF &clip) const
{
    QList<QTextLayout::FormatRange> selections;
    const int from = qMax(selectionStart, partStart);
    const int to = qMin(selectionEnd, partEnd);
    if (from < to)
        selections.append({from - partStart, to - from, selected});
    layout.draw(painter, QPointF(fieldLeft - left, top), selections, clip);
}

void TLongTextLine::drawCaret(QPainter *painter, qreal fieldLeft, qreal top, int width) const
{
    layout.drawCursor(painter, QPointF(fieldLeft - left, top), caretInPart + composedCaret, width);
}
