#pragma once

// The main window's diagram: a window unit set into a wall opening, as an elevation above and
// a horizontal section below, each carrying the dimension lines that name the six dimensions
// the program speaks of. At a scale of 2 every coordinate, stroke and text size is doubled, for
// screens of twice the density.

#include <QImage>

class QFont;

QImage drawOpeningDiagram(const QFont &labelFont, int scale);
