#include "ApplicationIcon.h"

#include <QDir>
#include <QPixmap>
#include <QResource>
#include <algorithm>
#include <cmath>

namespace {

constexpr int titleBarSide = 48;

} // namespace

QList<QImage> applicationIconImages()
{
    QList<QImage> images;
    const QDir folder(QStringLiteral(MORVALEN_ICON_RESOURCES));
    for (const QString &name : folder.entryList(QDir::Files)) {
        // Each image owns its unpacked pixels, which go with the last copy of the image.
        auto *pixels = new QByteArray(QResource(folder.filePath(name)).uncompressedData());
        const int side = int(std::lround(std::sqrt(pixels->size() / 4.0)));
        images.append(QImage(
            reinterpret_cast<const uchar *>(pixels->constData()), side, side,
            QImage::Format_RGBA8888, [](void *owned) { delete static_cast<QByteArray *>(owned); },
            pixels));
    }
    std::ranges::sort(images, {}, &QImage::width);
    return images;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const QImage &image : applicationIconImages()) {
        if (image.width() <= titleBarSide)
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
