#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>

#include <QHash>
#include <QRawFont>
#include <QtEndian>
#include <cmath>

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Qt, asked for a family it does not list, has fontconfig sort every installed face for a
// stand-in each time it loads a font of that family. One match for each name is enough.
QString desktopFamily(const QString &family)
{
#ifdef Q_OS_WIN
    return family;
#else
    static QHash<QString, QString> matched;
    if (const auto known = matched.constFind(family); known != matched.cend())
        return *known;
    QString result = family;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    if (FcPattern *face = FcFontMatch(nullptr, pattern, &outcome)) {
        FcChar8 *name = nullptr;
        if (FcPatternGetString(face, FC_FAMILY, 0, &name) == FcResultMatch)
            result = QString::fromUtf8(reinterpret_cast<const char *>(name));
        FcPatternDestroy(face);
    }
    FcPatternDestroy(pattern);
    matched.insert(family, result);
    return result;
#endif
}

} // namespace

QFont toQFont(const TFont &font)
{
    Q_ASSERT(font.Height < 0); // every font is given by its character height
    QFont result(desktopFamily(font.Name));
    result.setPixelSize(-font.Height);
    result.setBold(font.Style.testFlag(fsBold));
    return result;
}

namespace {

quint16 bigEndianWord(const QByteArray &table, int offset)
{
    return qFromBigEndian<quint16>(table.constData() + offset);
}

} // namespace

int textLineHeight(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    // OS/2 usWinAscent and usWinDescent at 74 and 76, head unitsPerEm at 18.
    if (os2.size() >= 78 && head.size() >= 20) {
        const double pixelsPerUnit = raw.pixelSize() / bigEndianWord(head, 18);
        return int(std::lround(bigEndianWord(os2, 74) * pixelsPerUnit))
            + int(std::lround(bigEndianWord(os2, 76) * pixelsPerUnit));
    }
    return int(std::lround(raw.ascent()) + std::lround(raw.descent()));
}

void setApplicationFonts()
{
    const QFont desktopFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QApplication::setFont(toQFont(TFont{}));
    QApplication::setFont(desktopFont, "QMenu");
    QApplication::setFont(desktopFont, "QMessageBox");
}
