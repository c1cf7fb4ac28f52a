#include "lettering.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <stdexcept>

QString loadFontFamily(const FontFile &file)
{
    const int id = QFontDatabase::addApplicationFont(file.path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        throw std::runtime_error(QStringLiteral("cannot load the font file %1 (Debian package %2)")
                                         .arg(file.path, file.debianPackage)
                                         .toStdString());
    }
    return families.constFirst();
}

QFont fontWithCapHeight(const QString &family, qreal capHeight)
{
    // Measured at a large size, where hinting no longer rounds the capitals.
    constexpr int probePixelSize = 1000;
    QFont font(family);
    font.setPixelSize(probePixelSize);
    const qreal capHeightPerPixel = QFontMetricsF(font).capHeight() / probePixelSize;

    font.setPixelSize(int(std::lround(capHeight / capHeightPerPixel)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    const QPointF baselineStart(centre.x() - metrics.horizontalAdvance(text) / 2,
                                centre.y() + metrics.capHeight() / 2);
    // Starting on a whole device pixel keeps the stems as sharp as the hinting made them,
    // also in rotated text.
    const QTransform toDevice = painter.transform();
    const QPointF onPixel = toDevice.map(baselineStart).toPoint();
    painter.drawText(toDevice.inverted().map(onPixel), text);
}
