/*
 * Draws a fixed table into a fresh image from two lists of line positions. Cells are looked up by
 * column and row index, filled and given centred text; the grid is then painted over their shared
 * edges. Everything works in unscaled coordinates, and the painter's transform enlarges the
 * result.
 */
#include "resultstable.h"

#include "ResultsFigures.h"
#include "lettering.h"

#include <QPainter>

#include <iterator>

using namespace ResultsTable;

namespace {

constexpr QSize pictureSize(647, 407);

// The values index columnLines and rowLines: cell n lies between line n and line n + 1.
enum Column { NameColumn, WidthColumn, HeightColumn };
enum Row { TitleRow, HeaderRow, FirstResultRow };

// The point where column line `column` crosses row line `row`.
QPoint gridPoint(int column, int row)
{
    return QPoint(columnLines[column], rowLines[row]);
}

// The pixels of the cells from firstColumn to lastColumn in row, lines around them included.
QRect cellArea(int firstColumn, int lastColumn, int row)
{
    // QRect includes both corner points, so the width heading covers columns 286 to 450 and rows
    // 65 to 129, sharing its border pixels with its neighbours.
    return QRect(gridPoint(firstColumn, row), gridPoint(lastColumn + 1, row + 1));
}

void drawCell(QPainter &painter, const QRect &area, const QColor &background,
              const QColor &textColour, const QString &text)
{
    painter.fillRect(area, background);
    painter.setPen(textColour);
    // Converting to QRectF keeps the half pixel: columns 35 to 617 centre on 326.5, where QRect's
    // own centre gives 326.
    drawCentredText(painter, QRectF(area).center(), text);
}

void drawCells(QPainter &painter)
{
    drawCell(painter, cellArea(NameColumn, HeightColumn, TitleRow), darkCell, Qt::white,
             resultsTitle);
    drawCell(painter, cellArea(WidthColumn, WidthColumn, HeaderRow), headerCell, Qt::black,
             resultsWidthHeading);
    drawCell(painter, cellArea(HeightColumn, HeightColumn, HeaderRow), headerCell, Qt::black,
             resultsHeightHeading);

    int row = FirstResultRow;
    // The seven row lines leave room for four results, rows 2 to 5; a fifth would read past the
    // end of rowLines.
    for (const TResultsRow &result : resultsRows) {
        drawCell(painter, cellArea(NameColumn, NameColumn, row), darkCell, Qt::white, result.name);
        drawCell(painter, cellArea(WidthColumn, WidthColumn, row), Qt::white, Qt::black,
                 result.width);
        drawCell(painter, cellArea(HeightColumn, HeightColumn, row), Qt::white, Qt::black,
                 result.height);
        ++row;
    }
}

void drawGridLine(QPainter &painter, const QPoint &from, const QPoint &to, const QColor &colour)
{
    painter.fillRect(QRect(from, to), colour);
}

void drawGrid(QPainter &painter)
{
    constexpr int lastColumn = int(std::size(columnLines)) - 1;
    constexpr int lastRow = int(std::size(rowLines)) - 1;
    for (int row = 0; row <= lastRow; ++row)
        drawGridLine(painter, gridPoint(0, row), gridPoint(lastColumn, row), Qt::black);
    drawGridLine(painter, gridPoint(0, 0), gridPoint(0, lastRow), Qt::black);
    drawGridLine(painter, gridPoint(lastColumn, 0), gridPoint(lastColumn, lastRow), Qt::black);
    // The title spans all columns, so the inner column lines start below it.
    for (int column = 1; column < lastColumn; ++column)
        drawGridLine(painter, gridPoint(column, HeaderRow), gridPoint(column, lastRow), Qt::black);
    // Between two dark name cells a grey line keeps the name column one dark band.
    for (int row = FirstResultRow + 1; row < lastRow; ++row) {
        // Replaces the black line drawn above, but only from column 36 to 285, so the vertical
        // lines at 35 and 286 stay black.
        drawGridLine(painter, gridPoint(NameColumn, row) + QPoint(1, 0),
                     gridPoint(WidthColumn, row) - QPoint(1, 0), separatorBetweenDarkCells);
    }
}

} // namespace

QImage drawResultsTable(const QFont &textFont, int scale)
{
    QImage picture(pictureSize * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);

    QPainter painter(&picture);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont);
    // Cells must come first, as their fills cover the line pixels that the grid then paints.
    drawCells(painter);
    drawGrid(painter);
    return picture;
}
