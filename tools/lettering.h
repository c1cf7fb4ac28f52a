#pragma once

// Lettering for the pictures: typefaces loaded straight from the font files of Debian packages,
// so that every machine draws the same pixels whatever fonts it has installed, and text placed
// by the centre of its capitals, the way drawings and tables centre their labels.

#include <QFont>
#include <QString>

class QPainter;
class QPointF;

struct FontFile
{
    QString path;
    QString debianPackage;
};

// Registers the file with the application and returns its family name; throws
// std::runtime_error naming the package to install when the file cannot be loaded.
QString loadFontFamily(const FontFile &file);

// The family's regular face at the whole pixel size whose capitals come closest to capHeight
// pixels, antialiased in grey only so that no colour fringes reach the pictures.
QFont fontWithCapHeight(const QString &family, qreal capHeight);

// Draws text in the painter's font with the middle of its capitals on centre; under a scaled
// painter the font is set at the scaled size.
void drawCentredText(QPainter &painter, const QPointF &centre, const QString &text);
