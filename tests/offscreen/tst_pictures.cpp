// The two pictures: what their headers say, when they are decoded, what they show, and that
// the windows show them pixel for pixel whatever the entries hold.
#include "imagecomparison.h"
#include "messageboxes.h"
#include "programwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// A flat fill may drift this far per channel through the JPEG coding.
constexpr int fillTolerance = 24;
// A 1-pixel line is blurred by the coding; it need only stay clearly dark.
constexpr int lineTolerance = 96;
// How far a 1-pixel line may sit from its stated place.
constexpr int lineReach = 1;

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor darkCell(0x23, 0x1F, 0x20);
const QColor greySeparator(0x8F, 0x8B, 0x8C);
const QColor headerCell(0xDD, 0xDD, 0xDD);

QColor grey(int level)
{
    return QColor(level, level, level);
}

TForm *formNamed(const QString &name)
{
    if (name == "Form2")
        return Form2;
    return Form1;
}

TImage *image1Of(const QString &window)
{
    return formNamed(window)->findChild<TImage *>("Image1", Qt::FindDirectChildrenOnly);
}

bool showMainWindow()
{
    Form1->Show();
    return QTest::qWaitForWindowExposed(Form1);
}

QImage grabResults()
{
    QImage grabbed;
    whileResultsShown([&] { grabbed = Form2->grab().toImage(); });
    return grabbed;
}

// Shows the window afresh and waits until its picture has been painted once more. The main
// window is left shown, as the Results window needs it.
bool showAgainUntilPictureIsPainted(const QString &window)
{
    EventCounter paints(image1Of(window), QEvent::Paint);
    const auto painted = [&paints] { return paints.count > 0; };
    if (window == "Form2") {
        bool paintedWhileShown = false;
        whileResultsShown([&] { paintedWhileShown = QTest::qWaitFor(painted); });
        return paintedWhileShown;
    }
    Form1->hide();
    Form1->Show();
    return QTest::qWaitFor(painted);
}

int channelDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// The colour closest to the expected one among the pixels within reach of the point.
QColor nearestColour(const QImage &image, QPoint at, int reach, QColor expected)
{
    QColor nearest = image.pixelColor(at);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QColor colour = image.pixelColor(at + QPoint(dx, dy));
            if (channelDistance(colour, expected) < channelDistance(nearest, expected))
                nearest = colour;
        }
    }
    return nearest;
}

int inkPixels(const QImage &image, const QRect &region, bool inkIsDark)
{
    int ink = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x)
            ink += (qGray(image.pixel(x, y)) < 128) == inkIsDark;
    }
    return ink;
}

// Every entry and the selector's edit part.
QList<QLineEdit *> fields()
{
    return {Form1->ComboBox1->lineEdit(),
            Form1->Edit1,
            Form1->Edit2,
            Form1->Edit3,
            Form1->Edit4,
            Form1->Edit5};
}

} // namespace

class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void headers_data();
    void headers();
    void decodedAtFirstPaint();
    void decodedPictureIsKept_data();
    void decodedPictureIsKept();

    void diagramPixels_data();
    void diagramPixels();
    void tablePixels_data();
    void tablePixels();
    void texts_data();
    void texts();

    void windowsShowThePictureUnscaled_data();
    void windowsShowThePictureUnscaled();
    void entriesDoNotChangeTheResults_data();
    void entriesDoNotChangeTheResults();
    void faultyPictureIsReportedAndLeftBlank_data();
    void faultyPictureIsReportedAndLeftBlank();

private:
    void addProbeColumns();
    void checkProbe(const QString &window);

    std::unique_ptr<ProgramWindows> windows;
};

// The windows are created but not shown: some tests look at the pictures before any paint.
void tst_Pictures::init()
{
    windows = std::make_unique<ProgramWindows>();
}

void tst_Pictures::cleanup()
{
    windows.reset();
}

void tst_Pictures::headers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("clientArea");

    QTest::newRow("opening diagram: 450x596 grey baseline, at (24,125)")
        << "Form1" << QSize(450, 596) << true << false << QPoint(24, 125) << QSize(890, 738);
    QTest::newRow("results table: 647x407 colour baseline, filling the window")
        << "Form2" << QSize(647, 407) << false << false << QPoint(0, 0) << QSize(647, 407);
}

void tst_Pictures::headers()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QFETCH(QPoint, place);
    QFETCH(QSize, clientArea);

    TImage *image = image1Of(window);
    TJPEGImage *picture = image->Picture();
    QVERIFY(picture);
    QVERIFY(!picture->isDecoded()); // what follows comes from the header alone
    QCOMPARE(picture->size(), size);
    QCOMPARE(picture->Grayscale(), grey);
    QCOMPARE(picture->ProgressiveEncoding(), progressive);
    QCOMPARE(image->geometry(), QRect(place, size));
    QCOMPARE(formNamed(window)->size(), clientArea);
}

void tst_Pictures::decodedAtFirstPaint()
{
    TJPEGImage *diagram = Form1->Image1->Picture();
    TJPEGImage *table = Form2->Image1->Picture();
    QVERIFY(!diagram->isDecoded());
    QVERIFY(!table->isDecoded());

    QVERIFY(showMainWindow());
    QTRY_VERIFY(diagram->isDecoded());
    QVERIFY(!table->isDecoded());

    bool decodedWhileShown = false;
    whileResultsShown(
        [&] { decodedWhileShown = QTest::qWaitFor([table] { return table->isDecoded(); }); });
    QVERIFY(decodedWhileShown);
}

void tst_Pictures::decodedPictureIsKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("opening diagram over later showings of the main window") << "Form1";
    QTest::newRow("results table over later showings of the Results window") << "Form2";
}

void tst_Pictures::decodedPictureIsKept()
{
    QFETCH(QString, window);
    QVERIFY(showMainWindow());
    QVERIFY(showAgainUntilPictureIsPainted(window));
    TJPEGImage *picture = image1Of(window)->Picture();
    QVERIFY(picture->isDecoded());
    const qint64 firstDecoded = picture->bitmap().cacheKey();
    const uchar *firstPixels = picture->bitmap().constBits();

    for (int showing = 0; showing < 2; ++showing) {
        QVERIFY(showAgainUntilPictureIsPainted(window));
        QCOMPARE(picture->bitmap().cacheKey(), firstDecoded);
        QCOMPARE(picture->bitmap().constBits(), firstPixels);
    }
}

void tst_Pictures::addProbeColumns()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("reach");
    QTest::addColumn<int>("tolerance");
}

void tst_Pictures::checkProbe(const QString &window)
{
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    QFETCH(int, reach);
    QFETCH(int, tolerance);

    const QImage &picture = image1Of(window)->Picture()->bitmap();
    const QColor found = nearestColour(picture, at, reach, expected);
    QVERIFY2(channelDistance(found, expected) <= tolerance,
             qPrintable(QString("at (%1,%2): %3, expected %4 within %5")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(found.name(), expected.name())
                            .arg(tolerance)));
}

void tst_Pictures::diagramPixels_data()
{
    addProbeColumns();
    const auto fill = [](const char *what, QPoint at, QColor colour) {
        QTest::newRow(what) << at << colour << 0 << fillTolerance;
    };
    const auto line = [](const char *what, QPoint at) {
        QTest::newRow(what) << at << black << lineReach << lineTolerance;
    };
    // Named dark without a level: darker than the mid grey of the sash.
    const auto dark = [](const char *what, QPoint at) {
        QTest::newRow(what) << at << black << 0 << 140;
    };

    // Elevation
    fill("elevation: casing left of the frame light grey", {160, 200}, grey(225));
    fill("elevation: casing above the frame light grey", {276, 37}, grey(225));
    fill("elevation: frame dark grey", {174, 200}, grey(105));
    fill("elevation: sash mid grey", {190, 200}, grey(178));
    fill("elevation: glass of the top left pane white", {238, 115}, white);
    fill("elevation: glass of the bottom right pane white", {315, 260}, white);
    fill("elevation: vertical grille bar mid grey", {276, 190}, grey(178));
    fill("elevation: upper horizontal grille bar mid grey", {230, 152}, grey(178));
    fill("elevation: lower horizontal grille bar mid grey", {315, 226}, grey(178));
    fill("elevation: vertical grille bar runs unbroken over a horizontal one", {276, 147},
         grey(178));
    fill("elevation: background beside the wall white", {420, 200}, white);
    line("elevation: casing outline black", {150, 200});
    line("elevation: masonry opening extension line at y 22", {80, 22});
    line("elevation: casing extension line at y 346", {90, 346});
    line("elevation: rough opening extension line at y 42", {140, 42});
    line("elevation: unit extension line at y 332", {140, 332});
    line("elevation: masonry opening dimension line at x 28", {28, 100});
    line("elevation: casing dimension line at x 49", {49, 300});
    line("elevation: rough opening dimension line at x 88", {88, 100});
    line("elevation: unit dimension line at x 108", {108, 300});
    line("elevation: sealant gap arrow at x 71 from the top", {71, 5});
    line("elevation: shim space arrow at x 130 from above", {130, 25});
    fill("elevation: white between the dimension lines", {38, 100}, white);

    // Section
    fill("section: left frame profile dark grey", {185, 465}, grey(105));
    fill("section: right frame profile dark grey", {371, 465}, grey(105));
    fill("section: left frame fin dark grey", {182, 450}, grey(105));
    fill("section: right frame fin dark grey", {371, 450}, grey(105));
    fill("section: left sash profile mid grey", {188, 490}, grey(178));
    fill("section: right sash profile mid grey", {362, 490}, grey(178));
    fill("section: left casing profile light grey", {160, 495}, grey(225));
    fill("section: right casing profile light grey", {392, 495}, grey(225));
    fill("section: white between the glass lines", {240, 487}, white);
    fill("section: strip under the wall box empty", {140, 485}, white);
    fill("section: outer wall skin box empty inside", {128, 510}, white);
    line("section: outer glass line at y 484", {240, 484});
    line("section: inner glass line at y 491", {240, 491});
    line("section: top of the left wall box at y 434", {138, 434});
    dark("section: left sealant joint dark", {147, 506});
    dark("section: right sealant joint dark", {405, 506});
    line("section: rough opening dimension line at y 381", {200, 381});
    line("section: unit dimension line at y 399", {200, 399});
    line("section: casing dimension line at y 564", {180, 564});
    line("section: masonry opening dimension line at y 582", {180, 582});
    line("section: left rough opening extension line at x 164", {164, 375});
    line("section: right rough opening extension line at x 389", {389, 375});
    line("section: left unit extension line at x 170", {170, 430});
    line("section: right unit extension line at x 383", {383, 430});
    line("section: left casing extension line at x 150", {150, 520});
    line("section: right casing extension line at x 402", {402, 520});
    line("section: left masonry opening extension line at x 144", {144, 590});
    line("section: right masonry opening extension line at x 408", {408, 590});
}

void tst_Pictures::diagramPixels()
{
    checkProbe("Form1");
}

void tst_Pictures::tablePixels_data()
{
    addProbeColumns();
    const auto fill = [](const char *what, QPoint at, QColor colour) {
        QTest::newRow(what) << at << colour << 0 << fillTolerance;
    };
    const auto line = [](const char *what, QPoint at, QColor colour = black,
                         int tolerance = lineTolerance) {
        QTest::newRow(what) << at << colour << lineReach << tolerance;
    };

    fill("table: background above the table white", {10, 10}, white);
    fill("table: background below the table white", {630, 400}, white);
    fill("table: title cell #231F20", {100, 30}, darkCell);
    fill("table: empty header cell white", {100, 100}, white);
    fill("table: Width header cell #DDDDDD", {300, 80}, headerCell);
    fill("table: Height header cell #DDDDDD", {600, 120}, headerCell);
    fill("table: Overall Unit Size label cell #231F20", {60, 160}, darkCell);
    fill("table: Rough Opening label cell #231F20", {60, 225}, darkCell);
    fill("table: Casing Dimension label cell #231F20", {60, 290}, darkCell);
    fill("table: Masonry Opening label cell #231F20", {60, 355}, darkCell);
    fill("table: width value cell white", {300, 140}, white);
    fill("table: height value cell white", {600, 370}, white);
    line("table: border line black at x 35", {35, 100});
    line("table: border line black at x 617", {617, 300});
    line("table: border line black at y 20", {300, 20});
    line("table: border line black at y 387", {500, 387});
    line("table: column line black at x 286 beside the header", {286, 100});
    line("table: column line black at x 286 beside the values", {286, 160});
    line("table: column line black at x 450", {450, 300});
    line("table: row line black at y 65 under the title", {500, 65});
    line("table: row line black at y 129 under the header", {368, 129});
    line("table: row line black at y 193 between values", {368, 193});
    line("table: row line black at y 258 between values", {530, 258});
    line("table: row line black at y 322 between values", {368, 322});
    // Grey, neither black nor the cells' own colour: a tighter tolerance tells them apart.
    line("table: grey separator between dark label cells #8F8B8C at y 193", {100, 193},
         greySeparator, 32);
    line("table: grey separator between dark label cells #8F8B8C at y 258", {100, 258},
         greySeparator, 32);
    line("table: grey separator between dark label cells #8F8B8C at y 322", {100, 322},
         greySeparator, 32);
}

void tst_Pictures::tablePixels()
{
    checkProbe("Form2");
}

// Texts are told by their ink: pixels on the other side of mid grey from their cell.
void tst_Pictures::texts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("inkIsDark");
    QTest::addColumn<int>("leastInk");
    QTest::addColumn<int>("mostInk");

    const auto text = [](const char *what, const char *window, QRect region, bool inkIsDark,
                         int leastInk) {
        QTest::newRow(what) << QString(window) << region << inkIsDark << leastInk
                            << region.width() * region.height();
    };
    const auto noText = [](const char *what, const char *window, QRect region) {
        QTest::newRow(what) << QString(window) << region << true << 0 << 0;
    };
    // Cell interiors, a few pixels in from their lines.
    text("table: title Results in white", "Form2", {QPoint(39, 24), QPoint(613, 61)}, false, 100);
    text("table: header Width in black", "Form2", {QPoint(290, 69), QPoint(446, 125)}, true, 60);
    text("table: label Overall Unit Size in white", "Form2", {QPoint(39, 133), QPoint(282, 189)},
         false, 150);
    text("table: value 27.5 in black", "Form2", {QPoint(290, 133), QPoint(446, 189)}, true, 40);
    text("table: value 36.5 in black", "Form2", {QPoint(454, 326), QPoint(613, 383)}, true, 40);
    noText("table: empty header cell", "Form2", {QPoint(39, 69), QPoint(282, 125)});
    text("diagram: Masonry Opening in the gap of its line", "Form1",
         {QPoint(22, 140), QPoint(34, 233)}, true, 60);
    text("diagram: Rough Opening in the gap of its line", "Form1",
         {QPoint(236, 374), QPoint(316, 388)}, true, 60);
    noText("diagram: a glass pane", "Form1", {QPoint(210, 88), QPoint(267, 143)});
}

void tst_Pictures::texts()
{
    QFETCH(QString, window);
    QFETCH(QRect, region);
    QFETCH(bool, inkIsDark);
    QFETCH(int, leastInk);
    QFETCH(int, mostInk);

    const int ink = inkPixels(image1Of(window)->Picture()->bitmap(), region, inkIsDark);
    QVERIFY2(ink >= leastInk && ink <= mostInk,
             qPrintable(
                 QString("%1 ink pixels, expected %2 to %3").arg(ink).arg(leastInk).arg(mostInk)));
}

void tst_Pictures::windowsShowThePictureUnscaled_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QRect>("area");
    QTest::newRow("main window: the diagram at (24,125)") << "Form1" << QRect(24, 125, 450, 596);
    // The default of grab(): the whole client area, so a margin would show as a size mismatch.
    QTest::newRow("Results window: the table is the whole client area")
        << "Form2" << QRect(QPoint(0, 0), QSize(-1, -1));
}

void tst_Pictures::windowsShowThePictureUnscaled()
{
    QFETCH(QString, window);
    QFETCH(QRect, area);

    QVERIFY(showMainWindow());
    QImage shown;
    if (window == "Form2")
        whileResultsShown([&] { shown = Form2->grab(area).toImage(); });
    else
        shown = Form1->grab(area).toImage();

    const QImage expected = image1Of(window)->Picture()->bitmap().convertToFormat(shown.format());
    const QString difference = firstDifference(shown, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_Pictures::entriesDoNotChangeTheResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "wide and tall";
    QTest::newRow("100000 characters") << QString(100000, QLatin1Char('9'));
    QTest::newRow("control characters") << "\t\x01\x7f";
    QTest::newRow("non-Latin text") << "Ширина 寸法 مقاس";
    QTest::newRow("negative") << "-36.5";
    QTest::newRow("huge") << "1e308";
    QTest::newRow("beyond any number type") << "123456789012345678901234567890";
}

void tst_Pictures::entriesDoNotChangeTheResults()
{
    QFETCH(QString, text);
    QVERIFY(showMainWindow());
    const QImage withDefaults = grabResults();
    QVERIFY(!withDefaults.isNull());

    for (QLineEdit *field : fields()) {
        field->selectAll();
        field->insert(text);
        QCOMPARE(field->text(), text);
    }

    const QString difference = firstDifference(grabResults(), withDefaults);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_Pictures::faultyPictureIsReportedAndLeftBlank_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("sizeFromHeader"); // empty: no header could be read
    QTest::addColumn<qreal>("ratio");          // the device pixel ratio it is painted at
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("missing: reported when loaded")
        << ":/pictures/missing.jpg" << QSize() << 1.0 << "missing.jpg";
    QTest::newRow("cut off in its pixels: reported when painted")
        << ":/fixtures/truncated-table.jpg" << QSize(647, 407) << 1.0 << "picture";
    QTest::newRow("drawing at twice the size cut off: reported when painted at twice the density")
        << ":/fixtures/twice-cut-off.jpg" << QSize(32, 24) << 2.0 << "picture";
    QTest::newRow("drawing at twice the size of another size: reported when painted so")
        << ":/fixtures/twice-misdrawn.jpg" << QSize(32, 24) << 1.5 << "not drawn at twice the size";
}

void tst_Pictures::faultyPictureIsReportedAndLeftBlank()
{
    QFETCH(QString, resource);
    QFETCH(QSize, sizeFromHeader);
    QFETCH(qreal, ratio);
    QFETCH(QString, mentioned);

    QWidget host;
    auto *image = new TImage(&host);
    MessageBoxCloser boxes;
    const auto painted = [image, ratio] {
        QImage device(image->size() * ratio, QImage::Format_RGB32);
        device.setDevicePixelRatio(ratio);
        image->render(&device);
        return device;
    };

    image->loadPicture(resource);
    if (sizeFromHeader.isValid()) {
        QVERIFY(image->Picture());
        QCOMPARE(image->size(), sizeFromHeader);
        painted(); // the first paint decodes, and meets the fault
    }
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(boxes.seen.first().text.contains(mentioned), qPrintable(boxes.seen.first().text));
    QCOMPARE(image->Picture(), nullptr);

    // Painting the blank area draws nothing and reports nothing more.
    const QImage blank = painted();
    QImage uniform(blank.size(), blank.format());
    uniform.fill(blank.pixel(0, 0));
    const QString difference = firstDifference(blank, uniform);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.seen.size(), 1);
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
