// The Results window: the fixed results table, shown modally over the main window.
#pragma once

#include "Controls.h"
#include "Forms.h"

class TForm2 : public TForm
{
    Q_OBJECT
public:
    TImage *Image1 = nullptr;

    explicit TForm2(QWidget *Owner);
};

extern TForm2 *Form2;
// The settings and controls the window is built from, where its layout is stated once.
extern const TFormDefinition Form2Definition;
