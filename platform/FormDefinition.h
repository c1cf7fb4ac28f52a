// The declarative definition a window is built from: the window's own settings and a list of
// named controls, each with its kind and its settings, in creation order.
#pragma once

#include "Colors.h"
#include "Fonts.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class QWidget;
class TForm;

// The window's field that holds a control, as a pointer to it (&TForm1::Label1): a field the
// window does not have does not compile.
class TControlField
{
public:
    TControlField() = default;

    template <class TWindow, class TControl>
    TControlField(TControl *TWindow::*field)
        : assignTo([field](TForm &form, QWidget *control) {
              auto *window = dynamic_cast<TWindow *>(&form);
              auto *typed = dynamic_cast<TControl *>(control);
              if (window && typed)
                  window->*field = typed;
              return window && typed;
          })
    {
    }

    // Sets the window's field to the control; false where the window or the control is not of
    // the field's class. With no field, there is nothing to set.
    bool assign(TForm &form, QWidget *control) const
    {
        return !assignTo || assignTo(form, control);
    }

private:
    std::function<bool(TForm &, QWidget *)> assignTo;
};

// The window's method that handles a click, as a pointer to it (&TForm1::Button1Click): a
// handler the window does not have does not compile.
class TClickHandler
{
public:
    TClickHandler() = default;

    template <class TWindow>
    TClickHandler(void (TWindow::*handler)(QObject *Sender))
        : bindTo([handler](TForm &form) -> std::function<void(QObject *)> {
              auto *window = dynamic_cast<TWindow *>(&form);
              if (!window)
                  return {};
              return [window, handler](QObject *sender) { (window->*handler)(sender); };
          })
    {
    }

    explicit operator bool() const { return bool(bindTo); }

    // The handler called on this window; none where the window is not of the handler's class.
    std::function<void(QObject *)> boundTo(TForm &form) const { return bindTo(form); }

private:
    std::function<std::function<void(QObject *)>(TForm &)> bindTo;
};

// A control's name and the window's field that holds it, from the field alone, so that the two
// cannot differ: {MORVALEN_CONTROL(TForm1, Label1), .Kind = ...}.
#define MORVALEN_CONTROL(window, control)                                                          \
    .Name = QStringLiteral(#control), .Field = &window::control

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
    TControlField Field; // none: the window keeps no field for the control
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
    TClickHandler OnClick;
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
