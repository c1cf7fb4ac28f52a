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
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text)
{
    // Under a painter's scale, as under a device pixel ratio, the glyphs would be hinted at the
    // font's own size and only their outlines enlarged. The text is set in device pixels
    // instead, with the font at the painter's scale, so that a picture drawn at twice the
    // size has its letters hinted at twice the size.
    const QTransform toDevice = painter.transform();
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    const QTransform turn(toDevice.m11() / scale, toDevice.m12() / scale, toDevice.m21() / scale,
                          toDevice.m22() / scale, 0, 0);
    QFont deviceFont = painter.font();
    deviceFont.setPixelSize(int(std::lround(deviceFont.pixelSize() * scale)));

    const QFontMetricsF metrics(deviceFont);
    const QPointF baselineStart = toDevice.map(centre)
        + turn.map(QPointF(-metrics.horizontalAdvance(text) / 2, metrics.capHeight() / 2));
    // Starting on a whole device pixel keeps the stems as sharp as the hinting made them,
    // also in rotated text.
    const QPoint onPixel = baselineStart.toPoint();
    painter.save();
    painter.setTransform(turn * QTransform::fromTranslate(onPixel.x(), onPixel.y()));
    painter.setFont(deviceFont);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}
