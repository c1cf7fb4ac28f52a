// Colours as the window definitions state them.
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
