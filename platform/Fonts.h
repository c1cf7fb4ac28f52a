// Fonts as the window definitions state them, the text metrics that size labels and scale
// whole windows, and the fonts the application gives what it does not define.
#pragma once

#include <QFlags>
#include <QFont>
#include <QString>

enum TFontStyle { fsBold = 0x1 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A negative height is the character height in pixels: -11 is 8 points at 96 pixels per inch.
struct TFont
{
    QString Name = QStringLiteral("Tahoma");
    int Height = -11;
    TFontStyles Style = {};
};

// The font in the face the desktop shows for its name: the named family where it is
// installed, the face fontconfig gives for the name where it is not.
QFont toQFont(const TFont &font);

// The height of one line of text in the face actually used: its design ascent plus descent,
// each rounded to whole pixels, as the desktop reports a font's text height.
// Bitmap strikes embedded in a face do not count, only the face's design.
int textLineHeight(const QFont &font);

// The application's font is the windows' default font: a control's text is laid out once in
// the application's font before the control gets its own, and so the desktop's font is never
// loaded for it. What the desktop draws for the program, its menus and message boxes, keeps
// the desktop's font.
void setApplicationFonts();
