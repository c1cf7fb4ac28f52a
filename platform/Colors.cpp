#include "Colors.h"

#include "System.h"

#include <QApplication>
#include <QToolTip>
#include <algorithm>
#include <cmath>

QColor colorOf(TColor color)
{
    const QPalette scheme = color == clInfoBk ? QToolTip::palette() : QApplication::palette();
    return scheme.color(colorRole(color));
}

namespace {

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor &one, const QColor &other)
{
    const double first = relativeLuminance(one);
    const double second = relativeLuminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

QColor readableTextColor(const QColor &background, const QColor &preferred)
{
    if (contrastRatio(background, preferred) >= 4.5)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

void setControlPalettes()
{
    const auto palette = visualStylePalette(QApplication::palette());
    if (!palette)
        return;
    for (const char *kind : {"QLineEdit", "QComboBox", "QPushButton"})
        QApplication::setPalette(*palette, kind);
}
