// The look of the Windows desktop: whether its visual style draws the controls.
#include "System.h"

#include <windows.h>
// After windows.h, which it needs.
#include <uxtheme.h>

namespace {

bool highContrastOn()
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
        && (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

} // namespace

bool visualStylesActive()
{
    return IsAppThemed() && !highContrastOn();
}
