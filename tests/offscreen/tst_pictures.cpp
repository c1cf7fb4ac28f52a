// The two pictures: what their headers say, when they are decoded, the texts they show, and
// that the windows show them pixel for pixel whatever the entries hold.
#include "imagecomparison.h"
#include "messageboxes.h"
#include "programwindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>

namespace {

// Every name but Form2 gives the main window, so the data rows must spell the window name exactly.
TForm *formNamed(const QString &name)
{
    if (name == "Form2")
        return Form2;
    return Form1;
}

// Looks the control up by object name among the direct children only. Callers use the result
// unchecked, so each window must keep a TImage called Image1 directly under it.
TImage *image1Of(const QString &window)
{
    return formNamed(window)->findChild<TImage *>("Image1", Qt::FindDirectChildrenOnly);
}

bool showMainWindow()
{
    Form1->Show();
    return QTest::qWaitForWindowExposed(Form1);
}

// The picture is carried out of the callback through a captured variable and stays null if the
// callback never runs, which entriesDoNotChangeTheResults() checks for.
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
    // A new counter for each call, made before the window is shown: paints of earlier showings do
    // not count, and the first paint of this one is not missed.
    EventCounter paints(image1Of(window), QEvent::Paint);
    const auto painted = [&paints] { return paints.count > 0; };
    if (window == "Form2") {
        bool paintedWhileShown = false;
        whileResultsShown([&] { paintedWhileShown = QTest::qWaitFor(painted); });
        return paintedWhileShown;
    }
    // Hidden first, because showing a window that is already visible need not paint it again.
    Form1->hide();
    Form1->Show();
    return QTest::qWaitFor(painted);
}

// Counts the pixels whose grey value lies on the ink's side of 128; exactly 128 counts as light.
// QRect's bottom() and right() are the last row and column inside, hence the <= in both loops. The
// region must lie within the image, as pixel() is not valid outside it.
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
    // lineEdit() is null for a combo box that cannot be edited, so the selector has to stay
    // editable for this list to be usable.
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

    void texts_data();
    void texts();

    void windowsShowThePictureUnscaled_data();
    void windowsShowThePictureUnscaled();
    void entriesDoNotChangeTheResults_data();
    void entriesDoNotChangeTheResults();
    void faultyPictureIsReportedAndLeftBlank_data();
    void faultyPictureIsReportedAndLeftBlank();

private:
    // Holds the windows of the current data row only; null before init() and after cleanup().
    std::unique_ptr<ProgramWindows> windows;
};

// The windows are created but not shown: some tests look at the pictures before any paint.
void tst_Pictures::init()
{
    // Qt Test calls this before each data row, so every row starts with pictures not yet decoded
    // and with untouched entries. headers() and decodedAtFirstPaint() depend on that.
    windows = std::make_unique<ProgramWindows>();
}

void tst_Pictures::cleanup()
{
    // Runs after a failed row too, so no window is carried over into the next one.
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
    // The control must be exactly as large as its picture, or the picture could not be shown there
    // pixel for pixel.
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
    // Exposure can come before the first paint has been handled, so the decoding is waited for
    // rather than checked once.
    QTRY_VERIFY(diagram->isDecoded());
    QVERIFY(!table->isDecoded());

    // The result is checked after the callback, because a failing QVERIFY inside the lambda would
    // only return from the lambda and let the test run on.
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
    // A cache key differs for a new or altered image, and constBits(), unlike bits(), never
    // detaches shared data. If both stay equal, the later paints used the same pixel buffer and
    // decoded nothing again.
    const qint64 firstDecoded = picture->bitmap().cacheKey();
    const uchar *firstPixels = picture->bitmap().constBits();

    for (int showing = 0; showing < 2; ++showing) {
        QVERIFY(showAgainUntilPictureIsPainted(window));
        QCOMPARE(picture->bitmap().cacheKey(), firstDecoded);
        QCOMPARE(picture->bitmap().constBits(), firstPixels);
    }
}

// Texts are told by their ink: pixels on the other side of mid grey from their cell.
void tst_Pictures::texts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("inkIsDark");
    QTest::addColumn<int>("leastInk");
    QTest::addColumn<int>("mostInk");

    // The upper bound is the area of the region, so only the lower one can fail. The title's
    // region, for instance, is 575 by 38 pixels, which allows 100 to 21850 pixels of ink.
    const auto text = [](const char *what, const char *window, QRect region, bool inkIsDark,
                         int leastInk) {
        QTest::newRow(what) << QString(window) << region << inkIsDark << leastInk
                            << region.width() * region.height();
    };
    // Both bounds are zero: a single dark pixel in the region fails the row, so the region must
    // keep clear of the lines around it.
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
    // Regions are in the picture's own coordinates, not the window's: with the diagram at
    // (24,125), the corner (22,140) appears at (46,265) in the main window.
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

    // No window has been shown here, so bitmap() itself has to supply the decoded pixels without a
    // paint.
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

    // A grab's pixel format depends on the platform and may differ from that of the decoded
    // picture, so the picture is brought to the grab's format before comparing.
    const QImage expected = image1Of(window)->Picture()->bitmap().convertToFormat(shown.format());
    const QString difference = firstDifference(shown, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_Pictures::entriesDoNotChangeTheResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "wide and tall";
    // QLineEdit takes 32767 characters by default, so this row passes only while every entry has a
    // higher limit.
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
    // Without this, two null images could compare as equal and the test would prove nothing.
    QVERIFY(!withDefaults.isNull());

    for (QLineEdit *field : fields()) {
        // With everything selected, insert() replaces the old text, and for the empty row it
        // simply deletes it. Reading the text back shows that no validator or length limit refused
        // or shortened it; otherwise the comparison below would run with other entries than the
        // row names.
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
    // At 1.5 the control of 32 by 24 is painted on 48 by 36 pixels. The row expects the drawing at
    // twice the size to be consulted for ratios between 1 and 2 as well.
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
    // In place before loading, since a missing picture is reported at that point and a message box
    // would otherwise wait for a click.
    MessageBoxCloser boxes;
    // Paints the control off screen. The device has size times ratio pixels, and setting its ratio
    // keeps the painting in the control's own units: 32 by 24 at 2.0 gives 64 by 48 pixels.
    const auto painted = [image, ratio] {
        QImage device(image->size() * ratio, QImage::Format_RGB32);
        device.setDevicePixelRatio(ratio);
        // By default render() draws the window background first, which gives the uninitialised
        // pixels of the device defined values.
        image->render(&device);
        return device;
    };

    image->loadPicture(resource);
    if (sizeFromHeader.isValid()) {
        QVERIFY(image->Picture());
        QCOMPARE(image->size(), sizeFromHeader);
        painted(); // the first paint decodes, and meets the fault
    }
    // Waits, as the report need not appear within the call that met the fault.
    QTRY_COMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(boxes.seen.first().text.contains(mentioned), qPrintable(boxes.seen.first().text));
    // After the report the control holds no picture, whether loading or decoding failed, so later
    // paints have nothing to decode.
    QCOMPARE(image->Picture(), nullptr);

    // Painting the blank area draws nothing and reports nothing more.
    const QImage blank = painted();
    QImage uniform(blank.size(), blank.format());
    // Blank means one colour throughout, whatever the background is, so the first pixel serves as
    // the reference. The control therefore needs a size above zero even when no header was read.
    uniform.fill(blank.pixel(0, 0));
    const QString difference = firstDifference(blank, uniform);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Delivers anything the second paint may have queued, so that a repeated report would have its
    // chance to raise the count checked next.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(boxes.seen.size(), 1);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
