// How the tests compare a picture shown with the one expected.
#pragma once

#include <QImage>
#include <QString>

// A JPEG picture in a file or a resource, decoded by the program's picture class as the windows
// decode it, in the screen's format; a null image where it cannot be read.
QImage decodedPicture(const QString &path);

// Where two images first differ by more than the tolerance in a channel, alpha included,
// compared premultiplied, in words; empty where they do not.
QString firstDifference(const QImage &shown, const QImage &expected, int tolerance = 0);

// The mean difference of the red, green and blue channels, in levels of 255, over the area the
// two images have in common.
double meanDifference(const QImage &a, const QImage &b);

// A picture shown at a fractional device pixel ratio must come from its drawing at twice the
// size, resampled smoothly to the size shown: close to that, and clearly closer than the picture
// at its own size would come. Why it does not, in words; empty where it does.
QString whyNotFromTwiceTheSize(const QImage &shown, const QImage &own, const QImage &twice);
