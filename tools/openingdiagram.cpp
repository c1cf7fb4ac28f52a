#include "openingdiagram.h"

#include "dimensioning.h"
#include "pixelbox.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

using namespace OpeningDiagram;

namespace {

constexpr QSize pictureSize(450, 596);
constexpr qreal outlineWidth = 2;

QColor grey(int level)
{
    return QColor(level, level, level);
}

QPainterPath shapeOf(const QRect &pixels)
{
    QPainterPath shape;
    shape.addRect(QRectF(pixels));
    return shape;
}

// Fills a drawn part and outlines it in black wholly inside its extent, so that parts meet
// edge to edge where their extents meet.
void drawPart(QPainter &painter, const QPainterPath &shape, int fillGrey)
{
    painter.fillPath(shape, grey(fillGrey));
    painter.save();
    painter.setClipPath(shape);
    // The pen is centred on the edge, so the half outside the shape is clipped away.
    painter.strokePath(
        shape, QPen(Qt::black, 2 * outlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.restore();
}

void drawPart(QPainter &painter, const QRect &pixels, int fillGrey)
{
    drawPart(painter, shapeOf(pixels), fillGrey);
}

// Elevation: the unit seen from outside, in the upper part of the picture.

struct ElevationPart
{
    QRect extent;
    int fillGrey;
};

// Back to front; the vertical grille bar comes last, as it runs over the horizontal ones.
constexpr ElevationPart elevationParts[] = {
    {box(150, 28, 402, 345), lightGrey}, // exterior casing
    {box(169, 47, 383, 332), darkGrey},  // frame of the unit
    {box(178, 56, 374, 323), midGrey},   // sash
    {box(206, 84, 347, 296), white},     // glass
    {box(206, 147, 347, 158), midGrey},  // grille, upper horizontal bar
    {box(206, 221, 347, 232), midGrey},  // grille, lower horizontal bar
    {box(271, 84, 282, 296), midGrey},   // grille, vertical bar
};

// From the outside in: masonry opening, sealant gap, casing; rough opening, shim space, unit.
constexpr Dimension elevationDimensions[] = {
    {"Masonry Opening", Qt::Vertical, 28, 22, 351, 138, 235, 143},
    {"Casing Dimension", Qt::Vertical, 49, 28, 346, 138, 235, 143},
    {"Rough Opening", Qt::Vertical, 88, 42, 338, 148, 233, 162},
    {"Unit Dimension", Qt::Vertical, 108, 47, 332, 150, 232, 162},
};

constexpr NarrowDimension elevationNarrowDimensions[] = {
    {"Sealant Gap", Qt::Vertical, 71, 22, 28},
    {"Shim Space", Qt::Vertical, 130, 42, 47},
};

void drawElevation(QPainter &painter)
{
    for (const ElevationPart &part : elevationParts)
        drawPart(painter, part.extent, part.fillGrey);
    for (const Dimension &dimension : elevationDimensions)
        drawDimension(painter, dimension);
    for (const NarrowDimension &dimension : elevationNarrowDimensions)
        drawNarrowDimension(painter, dimension);
}

// Section: a horizontal cut through wall and unit seen from above, outside at the bottom.
// Everything is drawn for the left jamb; the right jamb is its mirror image.

constexpr QRect wallLining = box(112, 434, roughEdge, 441);    // room side
constexpr QRect wallSheathing = box(112, 482, roughEdge, 488); // outside of the framing
constexpr QRect insulationCell = box(112, 440, 130, 483);
constexpr QRect studCells[] = {box(129, 440, 147, 483), box(146, 440, roughEdge, 483)};
constexpr QRect wallSkin = box(112, 494, masonryEdge, 529); // outer skin, past an air gap
constexpr int cutEdgeColumn = 112;

void drawStudCell(QPainter &painter, const QRect &cell)
{
    drawPart(painter, cell, white);
    // Framing cut through is marked with an X from corner to corner.
    const QRectF corners(cell);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(corners.topLeft(), corners.bottomRight());
    painter.drawLine(corners.topRight(), corners.bottomLeft());
}

// Batt insulation is drawn as one thin line of loops down the cell.
void drawInsulationCell(QPainter &painter, const QRect &cell)
{
    drawPart(painter, cell, white);
    constexpr int loops = 4;
    constexpr qreal loopWidth = 10;
    constexpr qreal loopHeight = 7;
    constexpr int pointsPerLoop = 48;
    const QRectF inside = QRectF(cell).adjusted(outlineWidth, outlineWidth + loopHeight / 2,
                                                -outlineWidth, -outlineWidth - loopHeight / 2);
    QPolygonF coil;
    for (int i = 0; i <= loops * pointsPerLoop; ++i) {
        const qreal turn = 2 * std::numbers::pi * i / pointsPerLoop;
        coil << QPointF(inside.center().x() + loopWidth / 2 * std::cos(turn),
                        inside.top() + inside.height() * i / (loops * pointsPerLoop)
                            - loopHeight / 2 * std::sin(turn));
    }
    painter.setPen(QPen(grey(darkGrey), 1));
    painter.drawPolyline(coil);
}

// The wall runs on past the picture. Its cut end is one line from above the wall to below
// the skin, broken by a small thin S where it crosses the sheathing.
void drawCutEdge(QPainter &painter)
{
    const qreal middle = cutEdgeColumn + outlineWidth / 2;
    constexpr qreal top = 431;
    constexpr qreal bottom = 534;
    constexpr qreal breakTop = 483;
    constexpr qreal breakBottom = 488;
    // The sheathing's straight end gives way to the mark.
    painter.fillRect(box(cutEdgeColumn, int(breakTop), cutEdgeColumn + 1, int(breakBottom) - 1),
                     Qt::white);

    painter.setPen(QPen(Qt::black, outlineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(middle, top), QPointF(middle, breakTop));
    painter.drawLine(QPointF(middle, breakBottom), QPointF(middle, bottom));

    QPainterPath mark(QPointF(middle, breakTop));
    mark.cubicTo(middle - 10, breakTop + 1, middle + 10, breakBottom - 1, middle, breakBottom);
    painter.strokePath(mark, QPen(Qt::black, 1.2));
}

void drawWall(QPainter &painter)
{
    drawPart(painter, wallLining, white);
    drawPart(painter, wallSheathing, white);
    drawInsulationCell(painter, insulationCell);
    for (const QRect &cell : studCells)
        drawStudCell(painter, cell);
    drawPart(painter, wallSkin, white);
    drawCutEdge(painter);
}

// The frame's fin rises along the wall to the room side, notched on its wall side.
void drawFrame(QPainter &painter)
{
    const QPainterPath body = shapeOf(box(169, 453, 193, 501));
    const QPainterPath fin = shapeOf(box(178, 434, 186, 453));
    const QPainterPath notch = shapeOf(box(178, 440, 180, 445));
    drawPart(painter, body.united(fin).subtracted(notch), darkGrey);
}

// The sash holds the glass in a slot between its glazing beads.
constexpr int glassEdge = 198;    // column where the glass sits in the sash
constexpr int grilleCapDepth = 5; // rows each grille cap stands off its face of the glass

void drawSash(QPainter &painter)
{
    const QPainterPath sash = shapeOf(box(179, 477, 206, 496));
    const QPainterPath slot = shapeOf(box(glassEdge, glassFaces[0] + 1, 206, glassFaces[1] - 1));
    drawPart(painter, sash.subtracted(slot), midGrey);
}

// The casing's top continues the wall's bottom line to the frame; its lower edge steps down
// from the frame to its outer end.
void drawCasing(QPainter &painter)
{
    const QPainterPath nearFrame = shapeOf(box(casingEdge, 487, unitEdge, 504));
    const QPainterPath outerEnd = shapeOf(box(casingEdge, 487, 159, 507));
    drawPart(painter, nearFrame.united(outerEnd), lightGrey);
}

// In the gap between wall skin and casing: a backer rod above the sealant joint.
void drawSealant(QPainter &painter)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(masonryEdge + 0.5, 497.5, 6, 6));
    painter.fillRect(box(masonryEdge + 1, 504, casingEdge - 1, 508), grey(darkGrey));
}

void drawJamb(QPainter &painter)
{
    drawWall(painter);
    drawFrame(painter);
    drawSash(painter);
    drawCasing(painter);
    drawSealant(painter);
}

// The glass spans the opening between the sashes, with the grille bar's two caps at its centre.
void drawGlazing(QPainter &painter)
{
    for (const int face : glassFaces)
        painter.fillRect(box(glassEdge, face, mirrored(glassEdge), face), Qt::black);
    drawPart(painter, box(271, glassFaces[0] - grilleCapDepth, 282, glassFaces[0]), midGrey);
    drawPart(painter, box(271, glassFaces[1], 282, glassFaces[1] + grilleCapDepth), midGrey);
}

constexpr Dimension sectionDimensions[] = {
    {"Rough Opening", Qt::Horizontal, 381, roughEdge, mirrored(roughEdge), 234, 318, 427},
    {"Unit Dimension", Qt::Horizontal, 399, unitEdge, mirrored(unitEdge), 233, 320, 447},
    {"Casing Dimension", Qt::Horizontal, 564, casingEdge, mirrored(casingEdge), 228, 329, 515},
    {"Masonry Opening", Qt::Horizontal, 582, masonryEdge, mirrored(masonryEdge), 230, 325, 537},
};

constexpr NarrowDimension sectionNarrowDimensions[] = {
    {"Shim Space", Qt::Horizontal, 417, roughEdge, unitEdge},
    {"Sealant Gap", Qt::Horizontal, 543, masonryEdge, casingEdge},
};

void drawSection(QPainter &painter)
{
    drawJamb(painter);
    painter.save();
    // Mirrors whole pixels onto whole pixels: the pixel at x covers x..x+1.
    painter.setTransform(QTransform(-1, 0, 0, 1, mirrorSum + 1, 0), true);
    drawJamb(painter);
    painter.restore();
    drawGlazing(painter);

    for (const Dimension &dimension : sectionDimensions)
        drawDimension(painter, dimension);
    for (const NarrowDimension &dimension : sectionNarrowDimensions)
        drawNarrowDimension(painter, dimension);
}

} // namespace

QImage drawOpeningDiagram(const QFont &labelFont, int scale)
{
    QImage picture(pictureSize * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);

    QPainter painter(&picture);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont);

    drawElevation(painter);
    drawSection(painter);
    return picture;
}
