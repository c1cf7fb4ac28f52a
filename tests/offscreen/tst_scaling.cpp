// Fonts in the faces the desktop shows for their names, text heights as the desktop reports
// them, and windows scaled when their font's text height is not the one they were designed at.
#include "Controls.h"
#include "Fonts.h"
#include "Forms.h"

#include <QTest>

namespace {

// A window designed at the usual 13-pixel text height, built in whatever font it is given.
class TScaledForm : public TForm
{
    Q_OBJECT
public:
    TButton *Button1 = nullptr;

    explicit TScaledForm(const TFont &font)
        : TForm(nullptr)
    {
        loadDefinition(
            {.Name = QStringLiteral("ScaledForm"),
             .ClientWidth = 260,
             .ClientHeight = 130,
             .Font = font,
             .Controls = {{MORVALEN_CONTROL(TScaledForm, Button1), .Kind = TControlKind::Button,
                           .Left = 13, .Top = 26, .Width = 130, .Height = 39,
                           .Font = TFont{.Name = font.Name, .Height = -26}}}});
    }
};

// A window too tall for any screen, laid out again smaller as it is shown, with a label.
class TTallForm : public TForm
{
    Q_OBJECT
public:
    TLabel *Label1 = nullptr;

    TTallForm()
        : TForm(nullptr)
    {
        loadDefinition(
            {.Name = QStringLiteral("TallForm"),
             .ClientWidth = 260,
             .ClientHeight = 4000,
             .Font = {.Name = QStringLiteral("DejaVu Sans"), .Height = -11},
             .Controls = {{MORVALEN_CONTROL(TTallForm, Label1), .Kind = TControlKind::Label,
                           .Left = 13, .Top = 13, .Width = 200, .Height = 13,
                           .Caption = QStringLiteral("As designed")}}});
    }
};

} // namespace

class tst_Scaling : public QObject
{
    Q_OBJECT
private slots:
    void faceForAFamilyName_data();
    void faceForAFamilyName();
    void textLineHeight_data();
    void textLineHeight();
    void windowScaledByItsTextHeight_data();
    void windowScaledByItsTextHeight();
    void captionKeptWhenLaidOutAgain();
};

void tst_Scaling::faceForAFamilyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("face");
    // A family that is not installed gets the face Qt's own fallback search settles on.
    const auto qtFace = [](const char *name, bool bold) {
        QFont font(QString::fromLatin1(name));
        font.setBold(bold);
        return QFontInfo(font).family();
    };
    QTest::newRow("installed: kept") << "DejaVu Sans" << false << "DejaVu Sans";
    QTest::newRow("installed, other case: the installed name")
        << "dejavu sans" << false << "DejaVu Sans";
    QTest::newRow("metric alias: Carlito for Calibri") << "Calibri" << true << "Carlito";
    QTest::newRow("missing: the desktop's stand-in")
        << "Tahoma" << false << qtFace("Tahoma", false);
    QTest::newRow("missing, bold: the same stand-in") << "Tahoma" << true << qtFace("Tahoma", true);
    QTest::newRow("unknown name") << "No Such Family" << false << qtFace("No Such Family", false);
}

void tst_Scaling::faceForAFamilyName()
{
    QFETCH(QString, name);
    QFETCH(bool, bold);
    QFETCH(QString, face);
#ifdef Q_OS_WIN
    // Windows keeps the name asked for and substitutes inside its own font mapper; another
    // name, another case or a metric alias for it is fontconfig's answer, on Linux alone.
    if (face != name)
        QSKIP("the family is renamed by fontconfig, which Windows does not have");
#endif
    const QFont font =
        toQFont({.Name = name, .Height = -16, .Style = bold ? fsBold : TFontStyles()});
    QCOMPARE(font.family(), face);
    QCOMPARE(QFontInfo(font).family(), face); // drawn in that face, not another stand-in
    QCOMPARE(font.pixelSize(), 16);
    QCOMPARE(font.bold(), bold);
}

void tst_Scaling::textLineHeight_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("lineHeight");
    // Ascent and descent are rounded apart: Carlito at 16 pixels is 15.2 + 4.3 = 19.
    QTest::newRow("Carlito 16") << "Carlito" << 16 << false << 19;
    QTest::newRow("Carlito 48 bold") << "Carlito" << 48 << true << 59;
    QTest::newRow("DejaVu Sans 11") << "DejaVu Sans" << 11 << false << 13;
    QTest::newRow("DejaVu Sans 13") << "DejaVu Sans" << 13 << false << 15;
}

void tst_Scaling::textLineHeight()
{
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(int, lineHeight);
    QFont font(face);
    font.setPixelSize(pixels);
    font.setBold(bold);
    QCOMPARE(::textLineHeight(font), lineHeight);
}

void tst_Scaling::windowScaledByItsTextHeight_data()
{
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QRect>("buttonGeometry");
    QTest::addColumn<int>("buttonFontPixels");
    QTest::newRow("designed height: unchanged")
        << -11 << QSize(260, 130) << QRect(13, 26, 130, 39) << 26;
    QTest::newRow("15 pixels: everything by 15/13")
        << -13 << QSize(300, 150) << QRect(15, 30, 150, 45) << 30;
}

void tst_Scaling::windowScaledByItsTextHeight()
{
    QFETCH(int, fontHeight);
    QFETCH(QSize, clientSize);
    QFETCH(QRect, buttonGeometry);
    QFETCH(int, buttonFontPixels);
    TScaledForm form(TFont{.Name = QStringLiteral("DejaVu Sans"), .Height = fontHeight});
    QCOMPARE(form.size(), clientSize);
    QCOMPARE(form.Button1->geometry(), buttonGeometry);
    QCOMPARE(form.Button1->font().pixelSize(), buttonFontPixels);
}

// Laying a window out again places and sizes its controls, and leaves their texts as they are.
void tst_Scaling::captionKeptWhenLaidOutAgain()
{
    TTallForm form;
    form.Label1->setCaption(QStringLiteral("Set as the program runs"));
    const int widthAsDesigned = form.Label1->width();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.height() < 4000, "the window was not laid out again to fit its screen");
    QCOMPARE(form.Label1->text(), QStringLiteral("Set as the program runs"));
    // Sized to its text in the smaller font.
    QCOMPARE_LT(form.Label1->width(), widthAsDesigned);
}

QTEST_MAIN(tst_Scaling)
#include "tst_scaling.moc"
