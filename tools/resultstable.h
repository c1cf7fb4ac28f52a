#pragma once

// The picture of the Results window: a table of width and height for the four kinds of
// dimension, with fixed values; at a scale of 2 drawn at twice the size for screens of twice
// the density.

#include <QColor>
#include <QImage>

class QFont;

QImage drawResultsTable(const QFont &textFont, int scale);

// The colours the table is drawn with and the places of its lines, in pixels of the picture at a
// scale of 1; the tests probe the committed picture at them.
namespace ResultsTable {

constexpr QColor darkCell(0x23, 0x1F, 0x20);
constexpr QColor headerCell(0xDD, 0xDD, 0xDD);
constexpr QColor separatorBetweenDarkCells(0x8F, 0x8B, 0x8C);

// Pixel columns and rows of the table's 1-pixel lines, border included.
constexpr int columnLines[] = {35, 286, 450, 617};
constexpr int rowLines[] = {20, 65, 129, 193, 258, 322, 387};

} // namespace ResultsTable
