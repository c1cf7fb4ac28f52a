#pragma once

// The main window's diagram: a window unit set into a wall opening, as an elevation above and
// a horizontal section below, each carrying the dimension lines that name the six dimensions
// the program speaks of. At a scale of 2 every coordinate, stroke and text size is doubled, for
// screens of twice the density.

#include <QImage>

class QFont;

QImage drawOpeningDiagram(const QFont &labelFont, int scale);

// The greys and places the diagram is drawn with, in pixels of the picture at a scale of 1;
// the tests probe the committed picture at them.
namespace OpeningDiagram {

// The grey levels of its parts.
constexpr int lightGrey = 225;
constexpr int midGrey = 178;
constexpr int darkGrey = 105;
constexpr int white = 255;

// The section: the edges of the left jamb that its dimensions measure.
constexpr int masonryEdge = 144; // inner face of the outer wall skin
constexpr int casingEdge = 150;  // outer end of the exterior casing
constexpr int roughEdge = 164;   // inner face of the wall framing
constexpr int unitEdge = 170;    // outside of the unit frame

// Column x of the left jamb lies at column mirrorSum - x on the right.
constexpr int mirrorSum = 553;

constexpr int mirrored(int column)
{
    return mirrorSum - column;
}

// The rows of the glass's two faces in the section.
constexpr int glassFaces[] = {484, 491};

} // namespace OpeningDiagram
