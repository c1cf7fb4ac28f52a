#pragma once

// Encodes pictures as baseline JFIF files through libjpeg's compression interface, the same
// library the program decodes them with.

#include <QByteArray>

class QImage;

struct JpegSettings {
    enum class Colour { Grey, ColourSubsampled420 };

    Colour colour;
    int quality;     // 1 to 100, as libjpeg's quality scale
    int dotsPerInch; // the density stated in the JFIF header
};

QByteArray encodeJpeg(const QImage &image, const JpegSettings &settings);
