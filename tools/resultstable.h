#pragma once

// The picture of the Results window: a table of width and height for the four kinds of
// dimension, with fixed values.

#include <QImage>

class QFont;

QImage drawResultsTable(const QFont &textFont);
