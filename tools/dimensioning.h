#pragma once

// Dimensions as the opening diagram draws them: 1-pixel lines with filled arrowheads whose
// tips touch the extension lines, and the dimension's name set in or beside the line in the
// painter's font. Coordinates are whole pixels of the picture.

#include <Qt>

class QPainter;

// A span named in a break of its own line, with arrowheads at both ends and an extension
// line from each measured edge to just short of the drawing.
struct Dimension
{
    const char *name;
    Qt::Orientation orientation; // which way the dimension line runs across the picture
    int line;                    // pixel row of a horizontal line, pixel column of a vertical one
    int from, to;                // the measured edges along the line, where the extension lines are
    int breakFrom, breakTo;      // the stretch of the line left out for the name
    int extensionStop;           // across the line, where the extension lines end by the drawing
};

// A span too narrow for arrowheads and a name between its edges: one arrow comes in to
// each edge from outside, and the name follows the second arrow. The edges are marked by
// extension lines of other dimensions.
struct NarrowDimension
{
    const char *name;
    Qt::Orientation orientation;
    int line;
    int from, to; // the span's edges along the line, the nearer to the picture's origin first
};

void drawDimension(QPainter &painter, const Dimension &dimension);
void drawNarrowDimension(QPainter &painter, const NarrowDimension &dimension);
