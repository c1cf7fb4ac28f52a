// The faces of a Linux desktop, as fontconfig chooses them.
#include "System.h"

#include <QHash>
#include <fontconfig/fontconfig.h>

// Qt, asked for a family it does not list, has fontconfig sort every installed face for a
// stand-in each time it loads a font of that family. One match for each name is enough.
QString desktopFamily(const QString &family)
{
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
}
