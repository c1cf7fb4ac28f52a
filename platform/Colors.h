// Colours as the window definitions state them.
#pragma once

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
