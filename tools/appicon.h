#pragma once

// The application icon: a white door, a divider bar and a window with rails on a slate square.

#include <QImage>

// Draws the icon at size x size pixels from its 256-pixel design, with its straight edges
// moved onto whole pixels so that the small sizes stay sharp.
QImage drawAppIcon(int size);

// The same design as a scalable picture in SVG, its edges where the design has them.
QByteArray appIconSvg();
