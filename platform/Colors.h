// Colours as the window definitions state them, and the colours the controls' texts are drawn
// in.
#pragma once

#include <QColor>
#include <QPalette>

// A colour is a role in the desktop's colour scheme, never a fixed value.
enum TColor { clBtnFace, clInfoBk };

constexpr QPalette::ColorRole colorRole(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QPalette::Button;
    case clInfoBk:
        return QPalette::ToolTipBase;
    }
    return QPalette::NoRole;
}

// The colour's value in the desktop's scheme now. Qt keeps the tooltips' colours in a palette
// of their own: on Windows the application's palette leaves the tooltip background at Qt's
// default.
QColor colorOf(TColor color);

// The colour a text is drawn in on a background: the preferred one where it stands out from the
// background by a contrast ratio of at least 4.5 to 1 (of relative luminances, as the web's
// accessibility guidelines reckon them), else black or white, whichever stands out more.
QColor readableTextColor(const QColor &background, const QColor &preferred);

// Gives the entries, the selector and the buttons the colours that the desktop's visual style
// draws their faces for (visualStylePalette), before any window is made.
void setControlPalettes();
