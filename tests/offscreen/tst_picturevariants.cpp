// Which drawing of a picture a screen shows, and at what size, over a table of device pixel
// ratios; and where the drawing at twice the size is found.
#include "PictureVariants.h"

#include <QTest>

class tst_PictureVariants : public QObject
{
    Q_OBJECT
private slots:
    void variantForARatio_data();
    void variantForARatio();
    void twiceTheSizePath_data();
    void twiceTheSizePath();
};

void tst_PictureVariants::variantForARatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("drawnAt");
    QTest::addColumn<QSize>("shownSize");

    QTest::newRow("1: the picture itself") << 1.0 << 1 << QSize(450, 596);
    QTest::newRow("2: the drawing at twice the size, as it is") << 2.0 << 2 << QSize(900, 1192);
    QTest::newRow("1.5: twice the size, reduced") << 1.5 << 2 << QSize(675, 894);
    QTest::newRow("1.25: half a pixel rounds up") << 1.25 << 2 << QSize(563, 745);
    QTest::newRow("1.75: half a pixel rounds up") << 1.75 << 2 << QSize(788, 1043);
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

QTEST_APPLESS_MAIN(tst_PictureVariants)
#include "tst_picturevariants.moc"
