// Which drawing of a picture a screen shows, and at what size. Each picture comes drawn at its
// own size and again at twice the size; a screen of any device pixel ratio shows the nearer
// one, resampled to the screen's device pixels where it does not fit them pixel for pixel.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

struct TPictureVariant
{
    int drawnAt;     // 1: the picture at its own size, 2: its drawing at twice the size
    QSize shownSize; // in device pixels

    friend bool operator==(const TPictureVariant &, const TPictureVariant &) = default;
};

// For a picture of this size: at a ratio of 1 or less its own drawing, above 1 the one at
// twice the size; its size on the screen is the picture's size times the ratio, rounded. The
// ratio is the device pixels for each of the picture's pixels: the screen's device pixel ratio
// times the layout scale of a window made smaller to fit its screen.
TPictureVariant pictureVariantFor(const QSize &size, qreal devicePixelRatio);

// Where the drawing at twice the size is kept: beside the picture, under its name with "@2x",
// as Qt names such drawings.
QString pathOfTwiceTheSize(const QString &picturePath);

// Qt converts and resamples a picture of any size on the threads of its pool, and waits for
// good for a thread that cannot be started, as where the user's processes are at their limit
// once the pool's idle threads have ended. These do it on the calling thread alone.

// The drawing resampled smoothly to this size, in 32-bit RGB: each pixel the mean of the part
// of the drawing it covers where the drawing is reduced, and interpolated between the four
// nearest pixels where it is enlarged. The drawing is in 8-bit grey or 24-bit RGB.
QImage resampled(const QImage &drawing, const QSize &size);

// These rows of the drawing, in 32-bit RGB, as the screen takes them without converting.
QImage rowsIn32Bits(const QImage &drawing, int firstRow, int rowCount);
