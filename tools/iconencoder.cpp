#include "iconencoder.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

namespace {

// One premultiplied channel back to straight alpha: value * 255 / alpha to the nearest whole
// number, worked out exactly. Halfway values go to the even number, as Qt's vector conversion
// rounds them.
int unpremultipliedChannel(int value, int alpha)
{
    const int quotient = value * 255 / alpha;
    const int twiceRemainder = 2 * (value * 255 % alpha);
    const bool roundUp = twiceRemainder > alpha || (twiceRemainder == alpha && quotient % 2 == 1);
    return quotient + (roundUp ? 1 : 0);
}

// QImage's own conversion divides through the processor's approximate reciprocal, so the same
// drawing would give other bytes on another processor.
QImage unpremultiplied(const QImage &image)
{
    QImage straight = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    straight.reinterpretAsFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha != 0)
                row[x] = qRgba(unpremultipliedChannel(qRed(row[x]), alpha),
                               unpremultipliedChannel(qGreen(row[x]), alpha),
                               unpremultipliedChannel(qBlue(row[x]), alpha), alpha);
        }
    }
    return straight;
}

constexpr quint16 iconResourceType = 1;
constexpr int directoryHeaderSize = 6;
constexpr int directoryEntrySize = 16;
constexpr quint32 bitmapInfoHeaderSize = 40;
constexpr quint32 uncompressedRgb = 0; // BI_RGB
constexpr int pngFromSize = 256;       // from this size on, Windows expects PNG entries

// The AND mask has one bit a pixel, set where the pixel is transparent, in rows padded to
// whole 32-bit words.
int maskRowBytes(int width)
{
    return (width + 31) / 32 * 4;
}

QByteArray maskRow(const QImage &image, int y)
{
    QByteArray row(maskRowBytes(image.width()), '\0');
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) == 0)
            row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    return row;
}

QByteArray encodeDib(const QImage &image)
{
    const QImage argb = unpremultiplied(image);
    const int width = argb.width();
    const int height = argb.height();
    const quint32 colourBytes = quint32(width * height * 4);
    const quint32 maskBytes = quint32(maskRowBytes(width) * height);

    QByteArray dib;
    QDataStream out(&dib, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // BITMAPINFOHEADER; its height counts the colour rows and the mask rows together.
    out << bitmapInfoHeaderSize << qint32(width) << qint32(2 * height) << quint16(1) << quint16(32)
        << uncompressedRgb << quint32(colourBytes + maskBytes) << qint32(0) << qint32(0)
        << quint32(0) << quint32(0);

    // Both bitmaps run bottom row first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = argb.pixel(x, y);
            out << quint8(qBlue(pixel)) << quint8(qGreen(pixel)) << quint8(qRed(pixel))
                << quint8(qAlpha(pixel));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const QByteArray row = maskRow(argb, y);
        out.writeRawData(row.constData(), int(row.size()));
    }
    return dib;
}

// The directory stores sizes in a byte, where 0 stands for 256.
quint8 directorySize(int pixels)
{
    return quint8(pixels >= 256 ? 0 : pixels);
}

} // namespace

QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    unpremultiplied(image).save(&buffer, "PNG");
    return png;
}

QByteArray encodeRawRgba(const QImage &image)
{
    const QImage pixels = unpremultiplied(image).convertToFormat(QImage::Format_RGBA8888);
    QByteArray raw;
    for (int y = 0; y < pixels.height(); ++y)
        raw.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), pixels.width() * 4);
    return raw;
}

QByteArray encodeIco(const QList<QImage> &images)
{
    QList<QByteArray> entries;
    for (const QImage &image : images)
        entries.append(image.width() >= pngFromSize ? encodePng(image) : encodeDib(image));

    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << iconResourceType << quint16(images.size());

    quint32 offset = quint32(directoryHeaderSize + directoryEntrySize * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage &image = images.at(i);
        const auto size = quint32(entries.at(i).size());
        // Width, height, palette colours (none), reserved, colour planes, bits a pixel, bytes, offset.
        out << directorySize(image.width()) << directorySize(image.height()) << quint8(0)
            << quint8(0) << quint16(1) << quint16(32) << size << offset;
        offset += size;
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), int(entry.size()));
    return ico;
}
