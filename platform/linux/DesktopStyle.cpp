// The look of a Linux desktop: its style is Qt's, which draws every control as the desktop's
// own programs are drawn.
#include "System.h"

bool visualStylesActive()
{
    return true;
}

std::optional<QPalette> visualStylePalette(const QPalette &)
{
    return std::nullopt;
}
