// The faces of Windows: the system's font mapper, after its font substitutes, gives the face it
// letters its own programs in for a family that is not installed, where Qt would fall back on
// a face of its own choosing.
#include "System.h"

#include <QHash>
#include <windows.h>

QString desktopFamily(const QString &family)
{
    static QHash<QString, QString> matched;
    if (const auto known = matched.constFind(family); known != matched.cend())
        return *known;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.left(LF_FACESIZE - 1).toWCharArray(wanted.lfFaceName);
    QString result = family;
    const HDC canvas = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontIndirectW(&wanted);
    const HGDIOBJ previous = SelectObject(canvas, font);
    wchar_t face[LF_FACESIZE] = {};
    if (GetTextFaceW(canvas, LF_FACESIZE, face) > 0)
        result = QString::fromWCharArray(face);
    SelectObject(canvas, previous);
    DeleteObject(font);
    DeleteDC(canvas);
    matched.insert(family, result);
    return result;
}
