#include "PictureVariants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The pixels of one axis of the drawing that make one pixel of the result, and their weights,
// which add up to 1.
struct TContribution
{
    int first;
    std::vector<float> weights;
};

std::vector<TContribution> contributions(int from, int to)
{
    std::vector<TContribution> result(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        TContribution &one = result[std::size_t(i)];
        if (step > 1) {
            // Reduced: the share of each pixel of the drawing in the span this pixel covers.
            const double start = i * step;
            const double end = std::min(start + step, double(from));
            one.first = int(start);
            for (int j = one.first; j < end; ++j)
                one.weights.push_back(
                    float((std::min(end, j + 1.0) - std::max(start, double(j))) / step));
        } else {
            // Enlarged, or kept: between the two pixels whose centres are either side of this
            // pixel's centre.
            const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, from - 1.0);
            one.first = std::min(int(centre), from - 1);
            const float beyond = float(centre - one.first);
            one.weights = {1 - beyond};
            if (beyond > 0)
                one.weights.push_back(beyond);
        }
    }
    return result;
}

using TRgb = std::array<float, 3>;

// One row of the drawing as red, green and blue.
void readRow(const QImage &drawing, int y, std::vector<TRgb> &row)
{
    const uchar *pixels = drawing.constScanLine(y);
    const bool grey = drawing.format() == QImage::Format_Grayscale8;
    for (int x = 0; x < drawing.width(); ++x) {
        row[std::size_t(x)] = grey
            ? TRgb{float(pixels[x]), float(pixels[x]), float(pixels[x])}
            : TRgb{float(pixels[3 * x]), float(pixels[3 * x + 1]), float(pixels[3 * x + 2])};
    }
}

QRgb rgb(const TRgb &colour)
{
    const auto level = [](float value) { return std::clamp(int(std::lround(value)), 0, 255); };
    return qRgb(level(colour[0]), level(colour[1]), level(colour[2]));
}

} // namespace

TPictureVariant pictureVariantFor(const QSize &size, qreal devicePixelRatio)
{
    return {
        devicePixelRatio > 1 ? 2 : 1,
        QSize(qRound(size.width() * devicePixelRatio), qRound(size.height() * devicePixelRatio))};
}

QString pathOfTwiceTheSize(const QString &picturePath)
{
    const qsizetype dot = picturePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = picturePath.lastIndexOf(QLatin1Char('/'));
    if (dot <= slash + 1)
        return picturePath + QStringLiteral("@2x");
    return picturePath.left(dot) + QStringLiteral("@2x") + picturePath.mid(dot);
}

QImage resampled(const QImage &drawing, const QSize &size)
{
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull() || drawing.isNull())
        return result;
    const std::vector<TContribution> across = contributions(drawing.width(), size.width());
    const std::vector<TContribution> down = contributions(drawing.height(), size.height());
    // Row by row: the drawing's rows that make a row of the result, weighed together, and
    // then across.
    std::vector<TRgb> sourceRow(std::size_t(drawing.width()));
    std::vector<TRgb> mixedRow(std::size_t(drawing.width()));
    for (int y = 0; y < size.height(); ++y) {
        std::fill(mixedRow.begin(), mixedRow.end(), TRgb{});
        const TContribution &rows = down[std::size_t(y)];
        for (std::size_t k = 0; k < rows.weights.size(); ++k) {
            readRow(drawing, rows.first + int(k), sourceRow);
            for (std::size_t x = 0; x < sourceRow.size(); ++x) {
                for (int c = 0; c < 3; ++c)
                    mixedRow[x][c] += rows.weights[k] * sourceRow[x][c];
            }
        }
        auto *target = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const TContribution &columns = across[std::size_t(x)];
            TRgb colour{};
            for (std::size_t k = 0; k < columns.weights.size(); ++k) {
                for (int c = 0; c < 3; ++c)
                    colour[c] += columns.weights[k] * mixedRow[std::size_t(columns.first) + k][c];
            }
            target[x] = rgb(colour);
        }
    }
    return result;
}

QImage rowsIn32Bits(const QImage &drawing, int firstRow, int rowCount)
{
    QImage rows(drawing.width(), rowCount, QImage::Format_RGB32);
    if (rows.isNull())
        return rows;
    // Byte for byte, as each paint of a picture shown as it is drawn converts it.
    const int width = drawing.width();
    const bool grey = drawing.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < rowCount; ++y) {
        const uchar *pixels = drawing.constScanLine(firstRow + y);
        auto *target = reinterpret_cast<QRgb *>(rows.scanLine(y));
        if (grey) {
            for (int x = 0; x < width; ++x)
                target[x] = qRgb(pixels[x], pixels[x], pixels[x]);
        } else {
            for (int x = 0; x < width; ++x)
                target[x] = qRgb(pixels[3 * x], pixels[3 * x + 1], pixels[3 * x + 2]);
        }
    }
    return rows;
}
