// The look of the Windows desktop: whether its visual style draws the controls, and in which
// colours.
#include "Colors.h"
#include "System.h"

#include <windows.h>
// After windows.h, which they need.
#include <uxtheme.h>
#include <vssym32.h>

namespace {

bool highContrastOn()
{
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
        && (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

struct TStyleColors
{
    QColor face;
    std::optional<QColor> text;
};

// The colours of a part of a control in its normal state, as the visual style draws it: the
// middle of its face, drawn as the style draws it, and the colour the style names for its text,
// if any; none where the style does not draw the part.
std::optional<TStyleColors> styleColors(const wchar_t *controlClass, int part, int state)
{
    const HTHEME theme = OpenThemeData(nullptr, controlClass);
    if (!theme)
        return std::nullopt;
    constexpr int side = 32;
    const HDC screen = GetDC(nullptr);
    const HDC canvas = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
    const HGDIOBJ previous = SelectObject(canvas, bitmap);
    const RECT rect{0, 0, side, side};
    const bool drawn = SUCCEEDED(DrawThemeBackground(theme, canvas, part, state, &rect, nullptr));
    const COLORREF middle = GetPixel(canvas, side / 2, side / 2);
    COLORREF text = 0;
    const bool named = SUCCEEDED(GetThemeColor(theme, part, state, TMT_TEXTCOLOR, &text));
    SelectObject(canvas, previous);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    CloseThemeData(theme);
    if (!drawn || middle == CLR_INVALID)
        return std::nullopt;
    const auto toQColor = [](COLORREF color) {
        return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    };
    return TStyleColors{toQColor(middle),
                        named ? std::optional<QColor>(toQColor(text)) : std::nullopt};
}

void setColor(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, color);
}

} // namespace

bool visualStylesActive()
{
    return IsAppThemed() && !highContrastOn();
}

std::optional<QPalette> visualStylePalette(const QPalette &scheme)
{
    if (!visualStylesActive())
        return std::nullopt;
    QPalette palette = scheme;
    // The style draws the entries and the selector as edits, whatever the scheme's window
    // colour, and the buttons from its own pictures, whatever the scheme's face colour. Wine's
    // style names no colour for the edit's text.
    if (const auto edit = styleColors(L"Edit", EP_EDITTEXT, ETS_NORMAL)) {
        setColor(palette, QPalette::Base, edit->face);
        setColor(palette, QPalette::Text,
                 readableTextColor(edit->face, edit->text.value_or(scheme.color(QPalette::Text))));
    }
    if (const auto button = styleColors(L"Button", BP_PUSHBUTTON, PBS_NORMAL)) {
        setColor(palette, QPalette::ButtonText,
                 readableTextColor(button->face,
                                   button->text.value_or(scheme.color(QPalette::ButtonText))));
    }
    return palette;
}
