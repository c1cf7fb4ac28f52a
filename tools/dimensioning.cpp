#include "dimensioning.h"

#include "lettering.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal arrowheadLength = 11;
constexpr qreal arrowheadWidth = 5;
constexpr int extensionOvershoot = 11; // extension lines run this far past the dimension line
constexpr int leadArrowLength = 22;    // a narrow dimension's arrow in to its first edge
constexpr int trailArrowLength = 31;   // its arrow back to the second edge, which the name follows
constexpr int nameSpacing = 8;         // from the second arrow's tail to the name

// The orientation at right angles to a line's: that of its extension lines.
Qt::Orientation perpendicular(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
}

// The picture point at `along` a line of this orientation and `across` it.
QPointF pointAt(Qt::Orientation orientation, qreal along, qreal across)
{
    return orientation == Qt::Horizontal ? QPointF(along, across) : QPointF(across, along);
}

// A 1-pixel line over the pixels from..to along `orientation`, at pixel `across`.
void drawLine(QPainter &painter, Qt::Orientation orientation, int across, int from, int to)
{
    const QPoint first = pointAt(orientation, std::min(from, to), across).toPoint();
    const QPoint last = pointAt(orientation, std::max(from, to), across).toPoint();
    painter.fillRect(QRect(first, last), Qt::black);
}

// A filled arrowhead centred on the line, its tip in the middle of pixel `tip`, pointing away
// from `tail`.
void drawArrowhead(QPainter &painter, Qt::Orientation orientation, int line, int tip, int tail)
{
    const qreal direction = tip > tail ? 1 : -1;
    const qreal tipAlong = tip + 0.5;
    const qreal baseAlong = tipAlong - direction * arrowheadLength;
    const qreal middle = line + 0.5;
    const QPointF corners[] = {
        pointAt(orientation, tipAlong, middle),
        pointAt(orientation, baseAlong, middle - arrowheadWidth / 2),
        pointAt(orientation, baseAlong, middle + arrowheadWidth / 2),
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(corners, 3);
}

void drawArrow(QPainter &painter, Qt::Orientation orientation, int line, int tail, int tip)
{
    drawLine(painter, orientation, line, tail, tip);
    drawArrowhead(painter, orientation, line, tip, tail);
}

// Names on vertical lines are turned a quarter counter-clockwise and read upwards.
void drawName(QPainter &painter, Qt::Orientation orientation, int line, qreal alongCentre,
              const char *name)
{
    painter.save();
    painter.translate(pointAt(orientation, alongCentre, line + 0.5));
    if (orientation == Qt::Vertical)
        painter.rotate(-90);
    painter.setPen(Qt::black);
    drawCentredText(painter, QPointF(0, 0), QString::fromLatin1(name));
    painter.restore();
}

} // namespace

void drawDimension(QPainter &painter, const Dimension &dimension)
{
    const auto &[name, orientation, line, from, to, breakFrom, breakTo, extensionStop] = dimension;
    const int awayFromDrawing = extensionStop > line ? -1 : 1;
    for (const int edge : {from, to})
        drawLine(painter, perpendicular(orientation), edge,
                 line + awayFromDrawing * extensionOvershoot, extensionStop);

    drawArrow(painter, orientation, line, breakFrom - 1, from);
    drawArrow(painter, orientation, line, breakTo + 1, to);
    // The break's pixels run from breakFrom to breakTo, both included.
    drawName(painter, orientation, line, (breakFrom + breakTo + 1) / 2.0, name);
}

void drawNarrowDimension(QPainter &painter, const NarrowDimension &dimension)
{
    const auto &[name, orientation, line, from, to] = dimension;
    const int trailTail = to + trailArrowLength;
    drawArrow(painter, orientation, line, from - leadArrowLength, from);
    drawArrow(painter, orientation, line, trailTail, to);

    const qreal nameLength =
        QFontMetricsF(painter.font()).horizontalAdvance(QString::fromLatin1(name));
    drawName(painter, orientation, line, trailTail + nameSpacing + nameLength / 2, name);
}
