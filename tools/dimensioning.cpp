#include "dimensioning.h"

#include "lettering.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal kArrowheadLength = 11;
constexpr qreal kArrowheadWidth = 5;
constexpr int kExtensionOvershoot = 11; // extension lines run this far past the dimension line
constexpr int kLeadArrowLength = 22;    // a narrow dimension's arrow in to its first edge
constexpr int kTrailArrowLength = 31;   // its arrow back to the second edge, which the name follows
constexpr int kNameSpacing = 8;         // from the second arrow's tail to the name

Run crossing(Run run)
{
    return run == Run::Horizontal ? Run::Vertical : Run::Horizontal;
}

// The picture point at `along` on the run of a line and `across` it.
QPointF pointAt(Run run, qreal along, qreal across)
{
    return run == Run::Horizontal ? QPointF(along, across) : QPointF(across, along);
}

// A 1-pixel line over the pixels from..to along `run`, at pixel `across`.
void drawLine(QPainter &painter, Run run, int across, int from, int to)
{
    const QPoint first = pointAt(run, std::min(from, to), across).toPoint();
    const QPoint last = pointAt(run, std::max(from, to), across).toPoint();
    painter.fillRect(QRect(first, last), Qt::black);
}

// A filled arrowhead centred on the line, its tip in the middle of pixel `tip`, pointing away
// from `tail`.
void drawArrowhead(QPainter &painter, Run run, int line, int tip, int tail)
{
    const qreal direction = tip > tail ? 1 : -1;
    const qreal tipAlong = tip + 0.5;
    const qreal baseAlong = tipAlong - direction * kArrowheadLength;
    const qreal middle = line + 0.5;
    const QPointF corners[] = {
        pointAt(run, tipAlong, middle),
        pointAt(run, baseAlong, middle - kArrowheadWidth / 2),
        pointAt(run, baseAlong, middle + kArrowheadWidth / 2),
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(corners, 3);
}

void drawArrow(QPainter &painter, Run run, int line, int tail, int tip)
{
    drawLine(painter, run, line, tail, tip);
    drawArrowhead(painter, run, line, tip, tail);
}

// Names on vertical lines are turned a quarter counter-clockwise and read upwards.
void drawName(QPainter &painter, Run run, int line, qreal alongCentre, const char *name)
{
    painter.save();
    painter.translate(pointAt(run, alongCentre, line + 0.5));
    if (run == Run::Vertical)
        painter.rotate(-90);
    painter.setPen(Qt::black);
    drawCentredText(painter, QPointF(0, 0), QString::fromLatin1(name));
    painter.restore();
}

} // namespace

void drawDimension(QPainter &painter, const Dimension &dimension)
{
    const auto &[name, run, line, from, to, breakFrom, breakTo, extensionStop] = dimension;
    const int awayFromDrawing = extensionStop > line ? -1 : 1;
    for (const int edge : {from, to})
        drawLine(painter, crossing(run), edge, line + awayFromDrawing * kExtensionOvershoot, extensionStop);

    drawArrow(painter, run, line, breakFrom - 1, from);
    drawArrow(painter, run, line, breakTo + 1, to);
    // The break's pixels run from breakFrom to breakTo, both included.
    drawName(painter, run, line, (breakFrom + breakTo + 1) / 2.0, name);
}

void drawNarrowDimension(QPainter &painter, const NarrowDimension &dimension)
{
    const auto &[name, run, line, from, to] = dimension;
    const int trailTail = to + kTrailArrowLength;
    drawArrow(painter, run, line, from - kLeadArrowLength, from);
    drawArrow(painter, run, line, trailTail, to);

    const qreal nameLength = QFontMetricsF(painter.font()).horizontalAdvance(QString::fromLatin1(name));
    drawName(painter, run, line, trailTail + kNameSpacing + nameLength / 2, name);
}
