#include "ApplicationIcon.h"

#include <QDir>
#include <QPixmap>
#include <QResource>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int titleBarSide = 48;

// The images up to this side, smallest first; the larger ones are not unpacked.
QList<QImage> imagesUpTo(int largestSide)
{
    QList<QImage> images;
    const QDir folder(QStringLiteral(MORVALEN_ICON_RESOURCES));
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QResource resource(folder.filePath(name));
        const int side = int(std::lround(std::sqrt(resource.uncompressedSize() / 4.0)));
        if (side > largestSide)
            continue;
        // Each image owns its unpacked pixels, which go with the last copy of the image.
        auto *pixels = new QByteArray(resource.uncompressedData());
        images.append(QImage(
            reinterpret_cast<const uchar *>(pixels->constData()), side, side,
            QImage::Format_RGBA8888, [](void *owned) { delete static_cast<QByteArray *>(owned); },
            pixels));
    }
    std::ranges::sort(images, {}, &QImage::width);
    return images;
}

} // namespace

QList<QImage> applicationIconImages()
{
    return imagesUpTo(std::numeric_limits<int>::max());
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const QImage &image : imagesUpTo(titleBarSide))
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
