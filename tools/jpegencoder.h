#pragma once

// Encodes pictures as JFIF files through libjpeg's compression interface, the same library
// the program decodes them with.

#include <QByteArray>

class QImage;

struct JpegSettings {
    enum class Colour { Grey, ColourSubsampled420 };
    enum class Coding { Baseline, Progressive };

    Colour colour;
    Coding coding;
    int quality;     // 1 to 100, as libjpeg's quality scale
    int dotsPerInch; // the density stated in the JFIF header
};

QByteArray encodeJpeg(const QImage &image, const JpegSettings &settings);
