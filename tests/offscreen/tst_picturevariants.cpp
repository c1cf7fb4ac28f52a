// Which drawing of a picture a screen shows, and at what size, over a table of device pixel
// ratios; where the drawing at twice the size is found; and the drawing resampled and
// converted as the screen takes it, on the calling thread alone.
#include "PictureVariants.h"

#include <QDir>
#include <QTest>

namespace {

// An image of one row after another of grey levels, or of red, green and blue levels.
QImage imageOf(QImage::Format format, int width, const QList<int> &levels)
{
    // Grayscale8 takes one byte a pixel; any other format is filled as three, so only 24-bit
    // formats fit here. The height follows from the list: six levels at width 2 in RGB888 make 6 /
    // (2 * 3) = 1 row. The division truncates, so the list must hold whole rows.
    const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;
    const int height = int(levels.size()) / (width * channels);
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        // Filled through scanLine() row by row, because QImage pads its rows to 32 bits: a grey
        // row of 3 pixels takes 4 bytes, and one flat copy would shift the rows after it.
        for (int i = 0; i < width * channels; ++i)
            image.scanLine(y)[i] = uchar(levels[(y * width * channels) + i]);
    }
    return image;
}

// Reads row by row from the top left, the order in which the expected lists are written. pixel()
// gives QRgb whatever the format, so grey and colour results compare alike.
QList<QRgb> pixelsOf(const QImage &image)
{
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            pixels.append(image.pixel(x, y));
    }
    return pixels;
}

QRgb grey(int level)
{
    return qRgb(level, level, level);
}

} // namespace

class tst_PictureVariants : public QObject
{
    Q_OBJECT
private slots:
    void variantForARatio_data();
    void variantForARatio();
    void twiceTheSizePath_data();
    void twiceTheSizePath();
    void resampled_data();
    void resampled();
    void rowsIn32Bits();
    void startsNoThread();
};

void tst_PictureVariants::variantForARatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("drawnAt");
    QTest::addColumn<QSize>("shownSize");

    QTest::newRow("1: the picture itself") << 1.0 << 1 << QSize(450, 596);
    QTest::newRow("2: the drawing at twice the size, as it is") << 2.0 << 2 << QSize(900, 1192);
    QTest::newRow("1.5: twice the size, reduced") << 1.5 << 2 << QSize(675, 894);
    // 450 * 1.25 = 562.5 must give 563, while 596 * 1.25 = 745 is exact.
    QTest::newRow("1.25: half a pixel rounds up") << 1.25 << 2 << QSize(563, 745);
    QTest::newRow("1.75: half a pixel rounds up") << 1.75 << 2 << QSize(788, 1043);
    // 596 * 1.1 = 655.6, shown as 656. Any ratio over 1 already takes the larger drawing.
    QTest::newRow("just above 1: twice the size, reduced") << 1.1 << 2 << QSize(495, 656);
    QTest::newRow("3: twice the size, enlarged") << 3.0 << 2 << QSize(1350, 1788);
    QTest::newRow("below 1: the picture itself, reduced") << 0.5 << 1 << QSize(225, 298);
}

void tst_PictureVariants::variantForARatio()
{
    QFETCH(qreal, ratio);
    QFETCH(int, drawnAt);
    QFETCH(QSize, shownSize);
    QCOMPARE(pictureVariantFor(QSize(450, 596), ratio), (TPictureVariant{drawnAt, shownSize}));
}

void tst_PictureVariants::twiceTheSizePath_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("twice");
    QTest::newRow("before the extension")
        << ":/pictures/opening-diagram.jpg" << ":/pictures/opening-diagram@2x.jpg";
    QTest::newRow("the last dot only") << ":/a.b/table.v2.jpg" << ":/a.b/table.v2@2x.jpg";
    // The search for the extension must not go back past the last slash, or "@2x" would land
    // inside the folder's name.
    QTest::newRow("a dot in a folder's name is no extension") << ":/a.b/table" << ":/a.b/table@2x";
    QTest::newRow("a hidden file's dot is no extension") << ":/pictures/.table" << ":/pictures/.table@2x";
    // clang-format on
}

void tst_PictureVariants::twiceTheSizePath()
{
    QFETCH(QString, path);
    QFETCH(QString, twice);
    QCOMPARE(pathOfTwiceTheSize(path), twice);
}

void tst_PictureVariants::resampled_data()
{
    QTest::addColumn<QImage>("drawing");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("pixels");
    const auto greyOf = [](int width, const QList<int> &levels) {
        return imageOf(QImage::Format_Grayscale8, width, levels);
    };
    // clang-format off
    QTest::newRow("kept: each pixel as it is")
        << greyOf(3, {0, 90, 255}) << QSize(3, 1) << QList<QRgb>{grey(0), grey(90), grey(255)};
    // The squares span both rows: (0 + 100 + 20 + 60) / 4 = 45 and (200 + 40 + 80 + 0) / 4 = 80.
    QTest::newRow("halved: the mean of each square of four")
        << greyOf(4, {0, 100, 200, 40,
                      20, 60, 80, 0}) << QSize(2, 1) << QList<QRgb>{grey(45), grey(80)};
    // One result pixel spans 1.5 source pixels, so the middle one is split: (0 + 90 / 2) / 1.5 =
    // 30 and (90 / 2 + 180) / 1.5 = 150.
    QTest::newRow("reduced by a third: each pixel's share of the span")
        << greyOf(3, {0, 90, 180}) << QSize(2, 1) << QList<QRgb>{grey(30), grey(150)};
    // The centres of the four pixels fall at -0.25, 0.25, 0.75 and 1.25 in the source; those
    // outside 0 to 1 are held at the edge pixel.
    QTest::newRow("enlarged: between the nearest, the edges kept")
        << greyOf(2, {0, 100}) << QSize(4, 1)
        << QList<QRgb>{grey(0), grey(25), grey(75), grey(100)};
    QTest::newRow("enlarged downwards too")
        << greyOf(1, {0,
                      100}) << QSize(1, 4) << QList<QRgb>{grey(0), grey(25), grey(75), grey(100)};
    // The blue mean, (30 + 51) / 2 = 40.5, shows that a half rounds up to 41.
    QTest::newRow("colour: each channel on its own")
        << imageOf(QImage::Format_RGB888, 2, {10, 20, 30, 30, 40, 51}) << QSize(1, 1)
        << QList<QRgb>{qRgb(20, 30, 41)};
    // clang-format on
}

void tst_PictureVariants::resampled()
{
    QFETCH(QImage, drawing);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, pixels);
    // The test slot has the same name and hides the function under test inside the class, hence
    // the leading colons.
    const QImage result = ::resampled(drawing, size);
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(result.size(), size);
    QCOMPARE(pixelsOf(result), pixels);
}

void tst_PictureVariants::rowsIn32Bits()
{
    // Three rows of one pixel. The arguments after the image are the first row and the number of
    // rows, so 1, 2 leaves out the top row.
    const QImage colour = imageOf(QImage::Format_RGB888, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    QCOMPARE(pixelsOf(::rowsIn32Bits(colour, 1, 2)), (QList<QRgb>{qRgb(4, 5, 6), qRgb(7, 8, 9)}));
    // This local hides the helper grey(), which is why the comparison below writes ::grey.
    const QImage grey = imageOf(QImage::Format_Grayscale8, 2, {0, 255, 7, 9});
    const QImage rows = ::rowsIn32Bits(grey, 0, 2);
    QCOMPARE(rows.format(), QImage::Format_RGB32);
    QCOMPARE(pixelsOf(rows), (QList<QRgb>{::grey(0), ::grey(255), ::grey(7), ::grey(9)}));
}

// Qt resamples and converts a picture of this size on the threads of its pool.
void tst_PictureVariants::startsNoThread()
{
#ifdef Q_OS_LINUX
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    QImage drawing(900, 1192, QImage::Format_Grayscale8);
    drawing.fill(128);
    // Counted before the first call. Threads of Qt's pool linger for a while after their work, so
    // one started by the calls would still show in the count at the end.
    const qsizetype before = threads();
    QCOMPARE(::resampled(drawing, QSize(1125, 1490)).size(), QSize(1125, 1490));
    QCOMPARE(::resampled(drawing, QSize(675, 894)).size(), QSize(675, 894));
    QCOMPARE(::rowsIn32Bits(drawing, 0, drawing.height()).height(), drawing.height());
    QCOMPARE(threads(), before);
#else
    QSKIP("The process's threads are counted in /proc");
#endif
}

// No application object is made: QImage works without one.
QTEST_APPLESS_MAIN(tst_PictureVariants)
#include "tst_picturevariants.moc"
