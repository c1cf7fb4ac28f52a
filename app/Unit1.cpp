#include "Unit1.h"

#include "Unit2.h"

// Stays null until main() passes it to CreateForm(). Code that reaches the window through this
// pointer, as bench_paste does with Form1->Edit1, has to run after that.
TForm1 *Form1 = nullptr;

namespace {

// Shared by the field labels, the selector and the entries; Button1 spells out its own font
// because it adds bold. The Height of -16 corresponds to the 16-pixel Tahoma in
// bench/plain_qt_windows.cpp. Keep it above Form1Definition, whose initialiser reads it: objects
// in one source file are initialised in the order they are defined.
const TFont Tahoma16{.Name = QStringLiteral("Tahoma"), .Height = -16};

} // namespace

// clang-format off
const TFormDefinition Form1Definition{
    .Name = QStringLiteral("Form1"),
    .Caption = QStringLiteral("Morvalen"),
    .ClientWidth = 890,
    .ClientHeight = 738,
    .Color = clBtnFace,
    .Font = {.Name = QStringLiteral("Tahoma"), .Height = -11},
    .Position = poScreenCenter,
    .Controls = {
        {MORVALEN_CONTROL(TForm1, Label1),
         .Kind = TControlKind::Label,
         .Left = 0, .Top = 0, .Width = 890, .Height = 59,
         .Caption = QStringLiteral("Morvalen"),
         .Font = TFont{.Name = QStringLiteral("Calibri"), .Height = -48, .Style = fsBold},
         .Align = alTop, .Alignment = taCenter},
        {MORVALEN_CONTROL(TForm1, Label2),
         .Kind = TControlKind::Label,
         .Left = 24, .Top = 65, .Width = 838, .Height = 38,
         .Caption = QStringLiteral(
             "This tool may be used to calculate additional dimensions for ZOLM windows. "
             "However, all products with exterior casing options can be calculated by manually "
             "inputting the exterior casing offsets when the custom option is selected from the "
             "dropdown lists. "),
         .Font = TFont{.Name = QStringLiteral("Calibri"), .Height = -16},
         .WordWrap = true, .Color = clInfoBk},
        {MORVALEN_CONTROL(TForm1, Image1),
         .Kind = TControlKind::Image,
         .Left = 24, .Top = 125, .Width = 450, .Height = 596,
         .Picture = QStringLiteral(":/pictures/opening-diagram.jpg")},
        {MORVALEN_CONTROL(TForm1, Label3),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 144, .Width = 161, .Height = 19,
         .Caption = QStringLiteral("Calculate Using Known"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Label4),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 224, .Width = 129, .Height = 19,
         .Caption = QStringLiteral("Width (in inches)*"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Label5),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 304, .Width = 170, .Height = 19,
         .Caption = QStringLiteral("Shim Space (in inches)*"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Label6),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 472, .Width = 177, .Height = 19,
         .Caption = QStringLiteral("Sealant Gap (in inches) *"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Label7),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 400, .Width = 134, .Height = 19,
         .Caption = QStringLiteral("Height (in inches)*"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Label8),
         .Kind = TControlKind::Label,
         .Left = 504, .Top = 544, .Width = 94, .Height = 19,
         .Caption = QStringLiteral("Casing Size *"), .Font = Tahoma16},
        {MORVALEN_CONTROL(TForm1, Button1),
         .Kind = TControlKind::Button,
         .Left = 568, .Top = 640, .Width = 225, .Height = 57,
         .Caption = QStringLiteral("Caculate"),
         .Font = TFont{.Name = QStringLiteral("Tahoma"), .Height = -16, .Style = fsBold},
         .TabOrder = 0, .OnClick = &TForm1::Button1Click},
        {MORVALEN_CONTROL(TForm1, ComboBox1),
         .Kind = TControlKind::ComboBox,
         .Left = 504, .Top = 169, .Width = 289, .Height = 27,
         .Caption = QStringLiteral("Rough Opening"), .Font = Tahoma16, .TabOrder = 1,
         .Items = {QStringLiteral("Overall Unit Size"), QStringLiteral("Rough Opening"),
                   QStringLiteral("Casing Size"), QStringLiteral("Masonry Opening")},
         .ItemIndex = 1},
        {MORVALEN_CONTROL(TForm1, Edit1),
         .Kind = TControlKind::Edit,
         .Left = 504, .Top = 248, .Width = 193, .Height = 27,
         .Caption = QStringLiteral("36\""), .Font = Tahoma16, .TabOrder = 2},
        {MORVALEN_CONTROL(TForm1, Edit2),
         .Kind = TControlKind::Edit,
         .Left = 504, .Top = 328, .Width = 121, .Height = 27,
         .Caption = QStringLiteral("0.25"), .Font = Tahoma16, .TabOrder = 3},
        {MORVALEN_CONTROL(TForm1, Edit3),
         .Kind = TControlKind::Edit,
         .Left = 504, .Top = 496, .Width = 121, .Height = 27,
         .Caption = QStringLiteral("0.25"), .Font = Tahoma16, .TabOrder = 4},
        {MORVALEN_CONTROL(TForm1, Edit4),
         .Kind = TControlKind::Edit,
         .Left = 504, .Top = 424, .Width = 193, .Height = 27,
         .Caption = QStringLiteral("36\""), .Font = Tahoma16, .TabOrder = 5},
        {MORVALEN_CONTROL(TForm1, Edit5),
         .Kind = TControlKind::Edit,
         .Left = 504, .Top = 568, .Width = 121, .Height = 27,
         .Caption = QStringLiteral("0.25"), .Font = Tahoma16, .TabOrder = 6},
    },
};
// clang-format on

TForm1::TForm1(QWidget *Owner)
    : TForm(Owner)
{
    // Has to come first: the control members start as nullptr in Unit1.h, and namedFields copies
    // their values as it is built. Loaded any later, the array would hold null pointers and
    // setBuddy() would be called through one.
    loadDefinition(Form1Definition);

    // A screen reader names each field after the label above it: an entry by its name, the
    // selector, which it names by its text, through its label. The captions have no
    // accelerator, so no label takes the focus for its field.
    const std::pair<TLabel *, QWidget *> namedFields[] = {
        {Label3, ComboBox1}, {Label4, Edit1}, {Label5, Edit2},
        {Label7, Edit4},     {Label6, Edit3}, {Label8, Edit5},
    };
    // Pairs go by place on the window, not by number: Label7 at Top 400 stands over Edit4 at 424,
    // and Label6 at 472 over Edit3 at 496. A field added to the definition gets no buddy or name
    // from this loop until its pair joins namedFields.
    for (const auto &[label, field] : namedFields) {
        label->setBuddy(field);
        // Takes the caption as it reads now, so Edit1 is named "Width (in inches)*", asterisk
        // included. A caption changed after construction would need its field named again.
        field->setAccessibleName(label->text());
    }
    Image1->setAccessibleName(QStringLiteral("Opening diagram"));
    // Written by hand to match opening-diagram.jpg, so a changed picture needs changed words here.
    // Form2 instead builds its description from the rows in ResultsFigures.h.
    Image1->setAccessibleDescription(QStringLiteral(
        "A window unit set into a wall opening, in elevation and in section. From the outside "
        "in: masonry opening, sealant gap, casing dimension, rough opening, shim space and "
        "unit dimension."));
}

// Bound to Button1 by name in Form1Definition, so a rename has to be made there too.
void TForm1::Button1Click(QObject *)
{
    // Relies on main() having created Form2 before Run(). Each click shows that same window object
    // rather than making a new one.
    Form2->ShowModal();
}
