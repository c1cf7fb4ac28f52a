#include "Unit2.h"

TForm2 *Form2 = nullptr;

namespace {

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
        {.Name = QStringLiteral("Image1"), .Kind = TControlKind::Image,
         .Left = 0, .Top = 0, .Width = 647, .Height = 407,
         .Picture = QStringLiteral(":/pictures/results-table.jpg")},
    },
};

} // namespace

TForm2::TForm2(QWidget *Owner)
    : TForm(Owner)
{
    LoadDefinition(Form2Definition);
    Bind(Image1, "Image1");
}
