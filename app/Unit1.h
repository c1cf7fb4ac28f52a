// The main window: the title, the note, the opening diagram, the selector of the known
// dimension, the five entries and the "Caculate" button that opens the results.
#pragma once

#include "Controls.h"
#include "Forms.h"

class TForm1 : public TForm
{
    Q_OBJECT
public:
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TImage *Image1 = nullptr;
    TButton *Button1 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TEdit *Edit1 = nullptr;
    TLabel *Label5 = nullptr;
    TEdit *Edit2 = nullptr;
    TLabel *Label6 = nullptr;
    TEdit *Edit3 = nullptr;
    TLabel *Label7 = nullptr;
    TEdit *Edit4 = nullptr;
    TLabel *Label8 = nullptr;
    TEdit *Edit5 = nullptr;

    explicit TForm1(QWidget *Owner);

    void Button1Click(QObject *Sender);
};

extern TForm1 *Form1;
// The settings and controls the window is built from, where its layout is stated once.
extern const TFormDefinition Form1Definition;
