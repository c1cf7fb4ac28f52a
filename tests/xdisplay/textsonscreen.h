// The texts of a window as a person reads them on the screen: whether each stands out from the
// background its control was drawn on.
#pragma once

#include "windowdefinitions.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

// The colour most of an image is drawn in: a control's background.
inline QRgb mostFrequentColor(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & RGB_MASK];
    }
    QRgb most = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > counts.value(most))
            most = count.key();
    }
    return most;
}

// How far the image's text stands out from its background: the largest difference of grey level
// between a pixel and the colour most of the image is drawn in, from 0 (no text to be seen) to
// 255 (black on white).
inline int textContrast(const QImage &image)
{
    const int background = qGray(mostFrequentColor(image));
    int largest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            largest = std::max(largest, std::abs(qGray(image.pixel(x, y)) - background));
    }
    return largest;
}

// The controls of a window, captured, whose texts stand out from their backgrounds by less than
// 100 grey levels, and by how much; empty where every text reads. Each is looked at inside its
// border, and the selector left of its arrow.
inline QString unreadableTexts(const QImage &window, const TFormDefinition &form)
{
    QStringList unreadable;
    for (const TControlDefinition &control : form.Controls) {
        if (control.Kind == TControlKind::Image)
            continue;
        QRect text = definedPlace(control);
        if (control.Kind == TControlKind::ComboBox)
            text.setWidth(text.width() / 2);
        else if (control.Kind != TControlKind::Label)
            text.adjust(6, 6, -6, -6);
        const int contrast = textContrast(window.copy(text));
        if (contrast < 100)
            unreadable << QStringLiteral("%1 by %2").arg(control.Name).arg(contrast);
    }
    return unreadable.join(QStringLiteral(", "));
}
