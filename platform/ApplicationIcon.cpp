#include "ApplicationIcon.h"

#include <QDir>
#include <QPixmap>
#include <QResource>
#include <algorithm>
#include <cmath>

namespace {

constexpr int titleBarSide = 48;

QList<QImage> readImages(const QString &resourceFolder)
{
    QList<QImage> images;
    const QDir folder(resourceFolder);
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QResource image(folder.filePath(name));
        Q_ASSERT(image.compressionAlgorithm() == QResource::NoCompression);
        const int side = int(std::lround(std::sqrt(image.size() / 4.0)));
        images.append(QImage(image.data(), side, side, QImage::Format_RGBA8888));
    }
    std::ranges::sort(images, {}, &QImage::width);
    return images;
}

} // namespace

const QList<QImage> &applicationIconImages()
{
    static const QList<QImage> images = readImages(QStringLiteral(MORVALEN_ICON_RESOURCES));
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
