// The windows on screens of six device pixel ratios side by side, from 1 to 3, as a window
// meets them when it is moved from one to the next: each picture is shown from the drawing
// the ratio calls for, at the screen's own resolution, and no text is cut off. Under Wine, which
// gives every monitor one density, each run has the screen of one ratio, named in
// MORVALEN_SCREEN_RATIOS, and has the rows of that ratio alone.
#include "imagecomparison.h"
#include "programwindows.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

QScreen *screenOfRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio)
            return screen;
    }
    return nullptr;
}

// The bounds of what is drawn in an image on its background, the colour of its last pixel.
QRect inkBounds(const QImage &image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The ratios this run has screens of: all six unless the run names its own.
QList<qreal> ratiosOfThisRun()
{
    const QString named = qEnvironmentVariable("MORVALEN_SCREEN_RATIOS");
    if (named.isEmpty())
        return {1, 1.25, 1.5, 1.75, 2, 3};
    QList<qreal> own;
    for (const QString &ratio : named.split(u','))
        own.append(ratio.toDouble());
    return own;
}

} // namespace

class tst_HighDensity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void picturesAtTheScreensResolution_data();
    void picturesAtTheScreensResolution();
    void onlyTheDrawingShownIsDecoded();
    void textsAreNotCutOff_data();
    void textsAreNotCutOff();

private:
    // Moves the main window onto the screen of that ratio and waits for it to be painted there.
    bool moveOntoRatio(qreal ratio);

    std::unique_ptr<ProgramWindows> windows;
};

void tst_HighDensity::initTestCase()
{
    for (const qreal ratio : ratiosOfThisRun())
        QVERIFY2(screenOfRatio(ratio), qPrintable(QString("no screen of ratio %1").arg(ratio)));
}

void tst_HighDensity::init()
{
    windows = std::make_unique<ProgramWindows>();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void tst_HighDensity::cleanup()
{
    windows.reset();
}

bool tst_HighDensity::moveOntoRatio(qreal ratio)
{
    Form1->move(screenOfRatio(ratio)->geometry().topLeft() + QPoint(40, 30));
    return QTest::qWaitFor([ratio] { return Form1->devicePixelRatio() == ratio; });
}

void tst_HighDensity::picturesAtTheScreensResolution_data()
{
    QTest::addColumn<bool>("results");
    QTest::addColumn<qreal>("ratio");
    for (const bool results : {false, true}) {
        for (const qreal ratio : ratiosOfThisRun()) {
            QTest::addRow("%s at %g", results ? "results table" : "opening diagram", ratio)
                << results << ratio;
        }
    }
}

// Each picture is shown at ratio 1 first, where the run has a screen of ratio 1, so each row
// also shows it drawn anew when its window reaches a screen of another ratio.
void tst_HighDensity::picturesAtTheScreensResolution()
{
    QFETCH(bool, results);
    QFETCH(qreal, ratio);
    const QString picture = results ? ":/pictures/results-table" : ":/pictures/opening-diagram";
    const QSize size = results ? QSize(647, 407) : QSize(450, 596);

    const auto shownPicture = [results] {
        QImage shown;
        if (results)
            whileResultsShown([&] { shown = Form2->Image1->grab().toImage(); });
        else
            shown = Form1->Image1->grab().toImage();
        return shown;
    };
    if (ratiosOfThisRun().contains(1)) {
        QVERIFY(moveOntoRatio(1));
        shownPicture();
    }
    QVERIFY(moveOntoRatio(ratio));
    QImage shown = shownPicture();

    QCOMPARE(Form2->size(), QSize(647, 407));
    QCOMPARE(shown.size(), size * ratio);
    const QImage own = decodedPicture(picture + ".jpg");
    const QImage twice = decodedPicture(picture + "@2x.jpg");
    QString fault;
    if (ratio == 1 || ratio == 2) {
        shown.setDevicePixelRatio(1);
        fault = firstDifference(shown, ratio == 1 ? own : twice);
    } else {
        // Elsewhere the drawing at twice the size, resampled.
        fault = whyNotFromTwiceTheSize(shown, own, twice);
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Where the Results window first shows on a screen of twice the density, its picture at its
// own size is never decoded.
void tst_HighDensity::onlyTheDrawingShownIsDecoded()
{
    if (!ratiosOfThisRun().contains(2))
        QSKIP("this run has no screen of ratio 2");
    QVERIFY(moveOntoRatio(2));
    QImage shown;
    whileResultsShown([&] { shown = Form2->Image1->grab().toImage(); });
    QCOMPARE(shown.size(), QSize(1294, 814));
    QVERIFY(!Form2->Image1->Picture()->isDecoded());
}

void tst_HighDensity::textsAreNotCutOff_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<qreal>("ratio");
    for (const char *label :
         {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}) {
        for (const qreal ratio : ratiosOfThisRun())
            QTest::addRow("%s at %g", label, ratio) << QString(label) << ratio;
    }
}

// Given room to spare below and, unless centred or wrapped, beside it, a label's text must draw
// inside the label's own bounds.
void tst_HighDensity::textsAreNotCutOff()
{
    QFETCH(QString, label);
    QFETCH(qreal, ratio);
    QVERIFY(moveOntoRatio(ratio));

    auto *text = Form1->findChild<TLabel *>(label, Qt::FindDirectChildrenOnly);
    QVERIFY(text);
    const QRect bounds(QPoint(0, 0), text->size() * ratio);
    const bool fixedWidth = text->wordWrap() || text->alignment().testFlag(Qt::AlignHCenter);
    const QSize roomToSpare(fixedWidth ? 0 : 40, 20);
    text->resize(text->size() + roomToSpare);
    const QRect ink = inkBounds(text->grab().toImage());
    QVERIFY2(!ink.isEmpty(), "nothing drawn");
    QVERIFY2(ink.bottom() < bounds.bottom() + 1 && (fixedWidth || ink.right() < bounds.right() + 1),
             qPrintable(QString("text drawn to (%1, %2), beyond %3 x %4")
                            .arg(ink.right())
                            .arg(ink.bottom())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    // A centred line wider than its label is cut off at both sides.
    if (text->alignment().testFlag(Qt::AlignHCenter))
        QVERIFY2(ink.left() > 0 || ink.right() < bounds.right(),
                 "centred text cut off at both sides");
}

QTEST_MAIN(tst_HighDensity)
#include "tst_highdensity.moc"
