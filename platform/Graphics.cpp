/*
 * Maps the forms' colours and fonts to Qt's and measures a font's line height in whole pixels,
 * from its own tables where they are long enough.
 */
#include "Graphics.h"

#include <QRawFont>
#include <QtEndian>
#include <cmath>

QPalette::ColorRole ColorRole(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QPalette::Button;
    case clWindowText:
        return QPalette::WindowText;
    case clInfoBk:
        return QPalette::ToolTipBase;
    }
    // A new TColor needs its own case above, as reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

QFont ToQFont(const TFont &font)
{
    Q_ASSERT(font.Height < 0); // every font is given by its character height
    QFont result(font.Name);
    // A Height of -11 gives 11 pixels.
    result.setPixelSize(-font.Height);
    result.setBold(font.Style.testFlag(fsBold));
    return result;
}

namespace {

quint16 BigEndianWord(const QByteArray &table, int offset)
{
    return qFromBigEndian<quint16>(table.constData() + offset);
}

} // namespace

int TextLineHeight(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    // OS/2 usWinAscent and usWinDescent at 74 and 76, head unitsPerEm at 18.
    if (os2.size() >= 78 && head.size() >= 20) {
        // The last words read end at bytes 78 and 20, hence the sizes checked.
        const double pixelsPerUnit = raw.pixelSize() / BigEndianWord(head, 18);
        // Each part is rounded alone: 10.4 and 2.4 give 12, not 13.
        return int(std::lround(BigEndianWord(os2, 74) * pixelsPerUnit))
             + int(std::lround(BigEndianWord(os2, 76) * pixelsPerUnit));
    }
    return int(std::lround(raw.ascent()) + std::lround(raw.descent()));
}
