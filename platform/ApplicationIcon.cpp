#include "ApplicationIcon.h"

#include <QDir>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <algorithm>
#include <cmath>

namespace {

// One image for each size the icon was drawn at, handed out as it is. Qt asks for a window's
// icon at each of its sizes times the screen's device pixel ratio, and would otherwise give the
// window manager images resampled from others, some sizes twice and some not at all; the
// window manager picks the size it shows in device pixels itself.
class TIconImages : public QIconEngine
{
public:
    explicit TIconImages(QList<QImage> images)
        : images(std::move(images))
    {
        std::ranges::sort(this->images, {}, &QImage::width);
    }

    QIconEngine *clone() const override { return new TIconImages(images); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const QImage &image : images)
            sizes.append(image.size());
        return sizes;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(imageFor(size));
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return pixmap(size / scale, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, imageFor(rect.size()));
    }

private:
    // The smallest image that fills the size, or else the largest.
    const QImage &imageFor(const QSize &size) const
    {
        const auto fills = std::ranges::find_if(images, [&size](const QImage &image) {
            return image.width() >= size.width() && image.height() >= size.height();
        });
        return fills != images.end() ? *fills : images.last();
    }

    QList<QImage> images;
};

} // namespace

QIcon applicationIcon(const QString &resourceFolder)
{
    QList<QImage> images;
    const QDir folder(resourceFolder);
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QResource image(folder.filePath(name));
        Q_ASSERT(image.compressionAlgorithm() == QResource::NoCompression);
        const int side = int(std::lround(std::sqrt(image.size() / 4.0)));
        images.append(QImage(image.data(), side, side, QImage::Format_RGBA8888));
    }
    if (images.isEmpty())
        return {};
    return QIcon(new TIconImages(std::move(images)));
}
