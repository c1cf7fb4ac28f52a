#pragma once

// The picture of the Results window: a table of width and height for the four kinds of
// dimension, with fixed values; at a scale of 2 drawn at twice the size for screens of twice
// the density.

#include <QImage>

class QFont;

QImage drawResultsTable(const QFont &textFont, int scale);
