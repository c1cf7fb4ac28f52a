/*
 * Converts font definitions to Qt fonts, measures line height from the font's own tables and sets
 * the application's default fonts.
 */
#include "Fonts.h"

#include "System.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QtEndian>
#include <cmath>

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
    // Reads two bytes unchecked, so the caller must test the table's size first.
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
        // At 11 pixels and 2048 units per em, an ascent of 2049 and a descent of 423 round to 11
        // and 2, giving 13.
        const double pixelsPerUnit = raw.pixelSize() / bigEndianWord(head, 18);
        return int(std::lround(bigEndianWord(os2, 74) * pixelsPerUnit))
            + int(std::lround(bigEndianWord(os2, 76) * pixelsPerUnit));
    }
    // Used when either table is absent or too short.
    return int(std::lround(raw.ascent()) + std::lround(raw.descent()));
}

void setApplicationFonts()
{
    const QFont desktopFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QApplication::setFont(toQFont(TFont{}));
    // A font set for a class name takes precedence over the general one for those widgets.
    QApplication::setFont(desktopFont, "QMenu");
    QApplication::setFont(desktopFont, "QMessageBox");
}
