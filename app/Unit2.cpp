#include "Unit2.h"

TForm2 *Form2 = nullptr;

// clang-format off
const TFormDefinition Form2Definition{
    .Name = QStringLiteral("Form2"),
    .Caption = QStringLiteral("Results"),
    .ClientWidth = 647,
    .ClientHeight = 407,
    .Color = clBtnFace,
    .Font = {.Name = QStringLiteral("Tahoma"), .Height = -11},
    .Position = poMainFormCenter,
    .AutoSize = true,
    .Controls = {
        {.Name = QStringLiteral("Image1"), .Field = &TForm2::Image1,
         .Kind = TControlKind::Image,
         .Left = 0, .Top = 0, .Width = 647, .Height = 407,
         .Picture = QStringLiteral(":/pictures/results-table.jpg")},
    },
};
// clang-format on

TForm2::TForm2(QWidget *Owner)
    : TForm(Owner)
{
    loadDefinition(Form2Definition);

    // The table is a picture; a screen reader reads what it shows from here.
    Image1->setAccessibleName(QStringLiteral("Results"));
    Image1->setAccessibleDescription(QStringLiteral(
        "Width and height. Overall Unit Size: 27.5 by 35.5. Rough Opening: 28 by 36. "
        "Casing Dimension: 28.5 by 36. Masonry Opening: 29 by 36.5."));
}
