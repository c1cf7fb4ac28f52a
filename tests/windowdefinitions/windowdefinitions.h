// The program's windows as their definitions state them, read by the tests so that a window's
// layout is written once, in app/.
#pragma once

#include "Unit1.h"
#include "Unit2.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <algorithm>

inline QSize definedClientSize(const TFormDefinition &form)
{
    return {form.ClientWidth, form.ClientHeight};
}

inline QRect definedPlace(const TControlDefinition &control)
{
    return {control.Left, control.Top, control.Width, control.Height};
}

inline const TControlDefinition &definedControl(const TFormDefinition &form, const QString &name)
{
    const auto found = std::ranges::find(form.Controls, name, &TControlDefinition::Name);
    if (found == form.Controls.end())
        qFatal("%s defines no control %s", qPrintable(form.Name), qPrintable(name));
    return *found;
}

// The controls that take the focus, in the order Tab moves it.
inline QList<TControlDefinition> definedTabOrder(const TFormDefinition &form)
{
    QList<TControlDefinition> stops;
    for (const TControlDefinition &control : form.Controls) {
        if (control.TabOrder >= 0)
            stops << control;
    }
    std::ranges::sort(stops, {}, &TControlDefinition::TabOrder);
    return stops;
}
