/*
 * Draws a four-colour picture and codes it through JpegEncoder with settings that differ in colour
 * layout, coding and scan script. All streams share one quality, and the tables-only stream uses
 * the very settings of the baseline colour stream.
 */
#include "jpegfixtures.h"

#include "jpegencoder.h"

#include <QColor>

namespace {

constexpr int fixtureQuality = 90;

const JpegSettings colourBaseline{.colour = JpegSettings::Colour::ColourSubsampled420,
                                  .quality = fixtureQuality};

// One interleaved scan carries the DC coefficient of all three components. Progressive JPEG allows
// AC coefficients just one component per scan, so the 63 others take 3 x 63 = 189 scans more.
std::vector<jpeg_scan_info> scanPerCoefficient()
{
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2}, 0, 0, 0, 0}};
    for (int component = 0; component < 3; ++component)
        for (int coefficient = 1; coefficient < DCTSIZE2; ++coefficient)
            scans.push_back({1, {component}, coefficient, coefficient, 0, 0});
    return scans;
}

} // namespace

QImage quadrantPicture(int width, int height)
{
    const QColor quadrants[2][2] = {{QColor(200, 40, 90), QColor(30, 150, 220)},
                                    {QColor(240, 210, 20), QColor(60, 100, 80)}};
    QImage picture(width, height, QImage::Format_RGB888);
    // Integer division picks the quadrant: at height 45, row 22 gives 44 / 45 = 0 and row 23 gives
    // 46 / 45 = 1, so an odd size leaves the extra row on top and the extra column on the left.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, quadrants[2 * y / height][2 * x / width]);
    return picture;
}

QByteArray encodeGreyProgressive(const QImage &picture)
{
    return JpegEncoder({.colour = JpegSettings::Colour::Grey,
                        .quality = fixtureQuality,
                        .coding = JpegSettings::Coding::Progressive})
        .encode(picture);
}

QByteArray encodeColourBaseline(const QImage &picture)
{
    return JpegEncoder(colourBaseline).encode(picture);
}

QByteArray encodeCmyk(const QImage &picture)
{
    return JpegEncoder({.colour = JpegSettings::Colour::Cmyk, .quality = fixtureQuality})
        .encode(picture);
}

QByteArray encodeColourScanPerCoefficient(const QImage &picture)
{
    return JpegEncoder({.colour = JpegSettings::Colour::ColourSubsampled420,
                        .quality = fixtureQuality,
                        .scanScript = scanPerCoefficient()})
        .encode(picture);
}

QByteArray encodeTablesOnly()
{
    return JpegEncoder(colourBaseline).encodeTablesOnly();
}
