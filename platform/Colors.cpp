#include "Colors.h"

#include <QApplication>
#include <QToolTip>

QColor colorOf(TColor color)
{
    const QPalette scheme = color == clInfoBk ? QToolTip::palette() : QApplication::palette();
    return scheme.color(colorRole(color));
}
