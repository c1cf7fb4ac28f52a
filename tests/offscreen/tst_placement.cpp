// Where the windows open, over a table of screen layouts.
#include "Placement.h"

#include <QTest>

using Screens = QList<QRect>;

class tst_Placement : public QObject
{
    Q_OBJECT
private slots:
    void screenCenter_data();
    void screenCenter();
    void mainFormCenter_data();
    void mainFormCenter();
    void keptPlace_data();
    void keptPlace();
};

void tst_Placement::screenCenter_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("expected");

    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("centred in the work area")
        << QRect(0, 0, 1920, 1040) << QSize(906, 776) << fullHd << QPoint(507, 132);
    QTest::newRow("odd remainder rounds down")
        << QRect(0, 0, 1921, 1041) << QSize(906, 776) << fullHd << QPoint(507, 132);
    QTest::newRow("work area below a top panel")
        << QRect(0, 32, 1920, 1048) << QSize(906, 776) << fullHd << QPoint(507, 168);
    QTest::newRow("work area right of a left panel")
        << QRect(64, 0, 1856, 1080) << QSize(906, 776) << fullHd << QPoint(539, 152);
    QTest::newRow("larger than the screen is held at the desktop's edge")
        << QRect(0, 0, 800, 600) << QSize(906, 776) << QRect(0, 0, 800, 600) << QPoint(0, 0);
    QTest::newRow("desktop reaching left of the primary screen")
        << QRect(0, 0, 800, 600) << QSize(906, 776) << QRect(-1280, 0, 2080, 1024)
        << QPoint(-53, 0);
}

void tst_Placement::screenCenter()
{
    QFETCH(QRect, workArea);
    QFETCH(QSize, window);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, expected);
    QCOMPARE(screenCenterPlace(workArea, window, desktop), expected);
}

void tst_Placement::mainFormCenter_data()
{
    QTest::addColumn<QRect>("mainForm");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPoint>("expected");

    const Screens one{QRect(0, 0, 1920, 1080)};
    const Screens sideBySide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize results(649, 428);

    QTest::newRow("centred over the main window")
        << QRect(100, 50, 892, 763) << results << one << QPoint(221, 217);
    QTest::newRow("main window partly off the right edge")
        << QRect(1500, 400, 892, 763) << results << one << QPoint(1621, 567);
    QTest::newRow("held at the desktop's left and top edges")
        << QRect(-400, -300, 892, 763) << results << one << QPoint(0, 0);
    QTest::newRow("on the main window's second screen")
        << QRect(2100, 100, 892, 763) << results << sideBySide << QPoint(2221, 267);
    // Most of the main window is on the tall screen, most of the centred place on the small one.
    const Screens tallAndSmall{QRect(0, 0, 640, 1080), QRect(640, 200, 600, 500)};
    QTest::newRow("centred place on another screen: centred on the main window's screen")
        << QRect(250, 0, 892, 763) << results << tallAndSmall << QPoint(0, 326);
}

void tst_Placement::mainFormCenter()
{
    QFETCH(QRect, mainForm);
    QFETCH(QSize, window);
    QFETCH(Screens, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(mainFormCenterPlace(mainForm, window, screens), expected);
}

void tst_Placement::keptPlace_data()
{
    QTest::addColumn<QRect>("lastPlace");
    QTest::addColumn<QRect>("mainForm");
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPoint>("expected");

    const Screens sideBySide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize results(649, 428);

    QTest::newRow("same screen: where it was closed, wherever the main window went")
        << QRect(QPoint(30, 40), results) << QRect(900, 300, 892, 763) << sideBySide
        << QPoint(30, 40);
    QTest::newRow("main window moved to the second screen: same offset there")
        << QRect(QPoint(30, 40), results) << QRect(2000, 100, 892, 763) << sideBySide
        << QPoint(1950, 40);
    QTest::newRow("pulled back inside the smaller screen's right and bottom edges")
        << QRect(QPoint(1500, 900), results) << QRect(2000, 100, 892, 763) << sideBySide
        << QPoint(3200 - 649, 1024 - 428);
    QTest::newRow("main window back on the first screen")
        << QRect(QPoint(2000, 10), results) << QRect(100, 100, 892, 763) << sideBySide
        << QPoint(80, 10);
}

void tst_Placement::keptPlace()
{
    QFETCH(QRect, lastPlace);
    QFETCH(QRect, mainForm);
    QFETCH(Screens, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(::keptPlace(lastPlace, mainForm, screens), expected);
}

QTEST_APPLESS_MAIN(tst_Placement)
#include "tst_placement.moc"
