// The declarative definition a window is built from: the window's own settings and a list of
// named controls, each with its kind and its settings, in creation order.
#pragma once

#include "Colors.h"
#include "Fonts.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

enum class TControlKind { Label, Image, Button, ComboBox, Edit };

enum TAlign { alNone, alTop };
enum TAlignment { taLeftJustify, taCenter };

enum TPosition {
    poDesigned,       // where the definition puts it
    poScreenCenter,   // centred in the primary screen's work area the first time it is shown
    poMainFormCenter, // centred over the main window the first time it is shown
};

struct TControlDefinition
{
    QString Name;
    TControlKind Kind;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString Caption;           // a label's or button's caption, an entry's or selector's text
    std::optional<TFont> Font; // none: the window's font
    TAlign Align = alNone;     // alTop spans the window's width and follows it
    TAlignment Alignment = taLeftJustify;
    bool WordWrap = false;
    std::optional<TColor> Color; // a label's own background colour
    int TabOrder = -1;           // -1: the control takes no focus
    QString OnClick;             // the name of the window's method that handles a click
    QStringList Items;
    int ItemIndex = -1;
    QString Picture; // a resource holding the picture's JPEG stream
};

struct TFormDefinition
{
    QString Name;
    QString Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TColor Color = clBtnFace;
    TFont Font;
    TPosition Position = poDesigned;
    bool AutoSize = false; // the client area fits the controls exactly
    std::vector<TControlDefinition> Controls;
};
