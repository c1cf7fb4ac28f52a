#include "PictureVariants.h"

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
