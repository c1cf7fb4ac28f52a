/*
 * Measures how far two pictures are apart, either exactly, channel by channel, or as a mean over
 * their common area. Each comparison first converts its inputs to one 32-bit format, so that rows
 * can be read as QRgb values whatever format the pictures came in. The check on scaled pictures
 * builds on the mean: it resamples both candidates to the shown size and asks which one lies
 * nearer.
 */
#include "imagecomparison.h"

#include "JPEGImage.h"

#include <QFile>
#include <cstdlib>

QImage decodedPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TJPEGImage(file.readAll()).bitmap().convertToFormat(QImage::Format_RGB32);
}

QString firstDifference(const QImage &shown, const QImage &expected, int tolerance)
{
    // The loops below take their bounds from one image and index both, so unequal sizes must end
    // here.
    if (shown.size() != expected.size()) {
        return QStringLiteral("shown %1 x %2, expected %3 x %4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    }
    // Premultiplying turns fully transparent pixels into the same zero value, so colours hidden
    // under zero alpha do not count as a difference.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto apart = [tolerance](int p, int q) { return std::abs(p - q) > tolerance; };
    for (int y = 0; y < a.height(); ++y) {
        const auto *shownRow = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *expectedRow = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = shownRow[x];
            const QRgb q = expectedRow[x];
            if (apart(qRed(p), qRed(q)) || apart(qGreen(p), qGreen(q)) || apart(qBlue(p), qBlue(q))
                || apart(qAlpha(p), qAlpha(q))) {
                // The scan goes row by row and stops at the first hit. Pixels are printed as
                // alpha, red, green, blue, padded to eight digits: opaque red reads #ffff0000.
                return QStringLiteral("at (%1, %2) shown #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QLatin1Char('0'))
                    .arg(q, 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

double meanDifference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    const QSize common = first.size().boundedTo(second.size());
    qint64 sum = 0;
    for (int y = 0; y < common.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < common.width(); ++x) {
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    // Three channels per pixel: a 10 x 1 area with one red value off by 30 gives 30 / 30 = 1
    // level.
    return double(sum) / (3.0 * common.width() * common.height());
}

QString whyNotFromTwiceTheSize(const QImage &shown, const QImage &own, const QImage &twice)
{
    const auto resampled = [&shown](const QImage &drawing) {
        return drawing.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double fromTwice = meanDifference(shown, resampled(twice));
    const double fromOwn = meanDifference(shown, resampled(own));
    // Both bounds are strict: 0.4 against 0.9 passes, while 0.4 against 0.8 fails because twice
    // 0.4 is not less than 0.8.
    if (fromTwice < 1 && fromTwice * 2 < fromOwn)
        return {};
    return QStringLiteral("%1 from the drawing at twice the size, %2 from the picture")
        .arg(fromTwice)
        .arg(fromOwn);
}
