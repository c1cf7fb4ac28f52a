#include "Unit2.h"

#include "ResultsFigures.h"

TForm2 *Form2 = nullptr;

namespace {

// The table as a screen reader reads it: the headings, then each row's name and figures.
QString resultsReadOut()
{
    QString text =
        QStringLiteral("%1 and %2.")
            .arg(QLatin1StringView(resultsWidthHeading), QString(resultsHeightHeading).toLower());
    for (const TResultsRow &row : resultsRows)
        text += QStringLiteral(" %1: %2 by %3.")
                    .arg(QLatin1StringView(row.name), QLatin1StringView(row.width),
                         QLatin1StringView(row.height));
    return text;
}

} // namespace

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
        {MORVALEN_CONTROL(TForm2, Image1),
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
    Image1->setAccessibleName(QLatin1StringView(resultsTitle));
    Image1->setAccessibleDescription(resultsReadOut());
}
