// Where the windows open, over a table of screen layouts.
#include "Placement.h"

#include <QTest>

using Screens = QList<QRect>;
using Rects = QList<QRect>;

namespace {

// A 1366 x 768 laptop with a 1920 x 1080 screen on its right, their tops aligned.
const QRect laptop(0, 0, 1366, 768);
// Starts at column 1366, right after the laptop's last column, 1365. QRect::right() is likewise
// the last column inside, not the one after it.
const QRect external(1366, 0, 1920, 1080);
// The bounding size of both: 1366 + 1920 wide and as high as the taller. The 312 rows under the
// laptop, 768 to 1079, belong to the desktop but to no monitor.
const QSize desktop(3286, 1080);

} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT
private slots:
    void monitorFor_data();
    void monitorFor();
    void screenCenter_data();
    void screenCenter();
    void mainFormCenter_data();
    void mainFormCenter();
    void keptPlace_data();
    void keptPlace();
    void insideWorkArea_data();
    void insideWorkArea();
    void fittingLayoutScale_data();
    void fittingLayoutScale();
    void roomBelow_data();
    void roomBelow();
};

// The expected value is an index into the list of monitors. An empty place stands for a window not
// placed yet, and only then does the pointer decide.
void tst_Placement::monitorFor_data()
{
    using Place = std::optional<QRect>;
    QTest::addColumn<Place>("window");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<Screens>("monitors");
    QTest::addColumn<int>("expected");

    // The laptop and the screen on its right as one screen of 3286 x 1080.
    const Screens heads{laptop, external};
    const QSize mainForm(892, 763);

    // clang-format off
    QTest::newRow("no place yet: the pointer's, on the left")
        << Place() << QPoint(683, 384) << heads << 0;
    QTest::newRow("no place yet: the pointer's, on the right")
        << Place() << QPoint(2326, 540) << heads << 1;
    QTest::newRow("no place yet: the pointer at the seam, on the right's first column")
        << Place() << QPoint(1366, 100) << heads << 1;
    QTest::newRow("no place yet: the pointer at the seam, on the left's last column")
        << Place() << QPoint(1365, 100) << heads << 0;
    // The pointer is 133 rows below the laptop's last row but 1266 columns left of the other
    // monitor.
    QTest::newRow("no place yet: the pointer under the shorter monitor, nearer to it")
        << Place() << QPoint(100, 900) << heads << 0;
    // Here the other monitor is 66 columns away and the laptop's last row 233 rows, so the nearer
    // is not the one above the pointer.
    QTest::newRow("no place yet: the pointer under the shorter monitor, nearer the other")
        << Place() << QPoint(1300, 1000) << heads << 1;
    // Of the 892 columns from 1197 on, 169 are on the laptop and 723 on the external monitor.
    QTest::newRow("placed across the seam: the monitor holding more of it, not the pointer's")
        << Place(QRect(QPoint(1197, 158), mainForm)) << QPoint(100, 100) << heads << 1;
    QTest::newRow("placed on the left: stays there wherever the pointer is")
        << Place(QRect(QPoint(237, 2), mainForm)) << QPoint(2326, 540) << heads << 0;
    // A pointer far outside the only monitor must still yield a valid index.
    QTest::newRow("no place yet on a single monitor")
        << Place() << QPoint(5000, 5000) << Screens{QRect(0, 0, 1920, 1080)} << 0;
    // clang-format on
}

void tst_Placement::monitorFor()
{
    QFETCH(std::optional<QRect>, window);
    QFETCH(QPoint, pointer);
    QFETCH(Screens, monitors);
    QFETCH(int, expected);
    // The leading colons reach the function under test, which the slot of the same name hides; the
    // other slots named after their function do the same.
    QCOMPARE(::monitorFor(window, pointer, monitors), expected);
}

void tst_Placement::screenCenter_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("expected");

    const QRect fullHd(0, 0, 1920, 1080);
    // (1920 - 906) / 2 = 507 and (1040 - 776) / 2 = 132. The position is that of the window's top
    // left corner.
    QTest::newRow("centred in the work area")
        << QRect(0, 0, 1920, 1040) << QSize(906, 776) << fullHd << QPoint(507, 132);
    QTest::newRow("odd remainder rounds down")
        << QRect(0, 0, 1921, 1041) << QSize(906, 776) << fullHd << QPoint(507, 132);
    // The work area's own origin is added: 32 + (1048 - 776) / 2 = 168.
    QTest::newRow("work area below a top panel")
        << QRect(0, 32, 1920, 1048) << QSize(906, 776) << fullHd << QPoint(507, 168);
    QTest::newRow("work area right of a left panel")
        << QRect(64, 0, 1856, 1080) << QSize(906, 776) << fullHd << QPoint(539, 152);
    // Centring alone gives (800 - 906) / 2 = -53 and (600 - 776) / 2 = -88, both beyond the
    // desktop's edge at 0.
    QTest::newRow("larger than the screen is held at the desktop's edge")
        << QRect(0, 0, 800, 600) << QSize(906, 776) << QRect(0, 0, 800, 600) << QPoint(0, 0);
    // Centred, the top would be at about row 23, under the panel, so it is held at the work area's
    // top, 40. The bottom runs off the screen instead.
    QTest::newRow("taller than the work area: the title bar below a top panel")
        << QRect(0, 40, 1366, 728) << QSize(892, 763) << QRect(0, 0, 1366, 768) << QPoint(237, 40);
    // The left limit is the desktop's, not the work area's: -53 is kept because the desktop begins
    // at -1280, while the top, -88, is still held at 0.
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

    // 100 + (892 - 649) / 2 = 221 and 50 + (763 - 428) / 2 = 217, with the halves of odd
    // remainders dropped.
    QTest::newRow("centred over the main window")
        << QRect(100, 50, 892, 763) << results << one << QPoint(221, 217);
    // The window ends at 1621 + 649 = 2270, past the screen's 1920, and is left there: the right
    // edge does not pull it back.
    QTest::newRow("main window partly off the right edge")
        << QRect(1500, 400, 892, 763) << results << one << QPoint(1621, 567);
    // Centring gives -279 and -133, and both are raised to 0.
    QTest::newRow("held at the desktop's left and top edges")
        << QRect(-400, -300, 892, 763) << results << one << QPoint(0, 0);
    QTest::newRow("on the main window's second screen")
        << QRect(2100, 100, 892, 763) << results << sideBySide << QPoint(2221, 267);
    // Most of the main window is on the tall screen, most of the centred place on the small one.
    const Screens tallAndSmall{QRect(0, 0, 640, 1080), QRect(640, 200, 600, 500)};
    // The main window covers 390 x 763 pixels of the tall screen and 502 x 500 of the small one,
    // so it belongs to the tall. The centred place, at (371, 167), has 269 x 428 there against 380
    // x 395 on the small one. Centring on the tall screen then gives a left of (640 - 649) / 2,
    // below 0 and held at 0, and a top of (1080 - 428) / 2 = 326.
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

    // The main window's position matters only through the screen it is on; its own offset does not
    // enter the result.
    QTest::newRow("same screen: where it was closed, wherever the main window went")
        << QRect(QPoint(30, 40), results) << QRect(900, 300, 892, 763) << sideBySide
        << QPoint(30, 40);
    // The offset is taken from the old screen's corner and added to the new one's: 30 - 0 + 1920 =
    // 1950.
    QTest::newRow("main window moved to the second screen: same offset there")
        << QRect(QPoint(30, 40), results) << QRect(2000, 100, 892, 763) << sideBySide
        << QPoint(1950, 40);
    // The carried offset gives (3420, 900). With the window's size added, that passes the second
    // screen's right edge, 1920 + 1280 = 3200, and its bottom edge, 1024, so both coordinates are
    // reduced.
    QTest::newRow("pulled back inside the smaller screen's right and bottom edges")
        << QRect(QPoint(1500, 900), results) << QRect(2000, 100, 892, 763) << sideBySide
        << QPoint(3200 - 649, 1024 - 428);
    // The same translation backwards: 2000 - 1920 = 80.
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

void tst_Placement::insideWorkArea_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("expected");

    // The right of two monitors, under a 40-pixel top panel.
    const QRect workArea(1366, 40, 1920, 1040);
    const QSize results(649, 428);
    QTest::newRow("inside already: stays")
        << QRect(QPoint(1500, 300), results) << workArea << QPoint(1500, 300);
    QTest::newRow("across the left edge: moved right")
        << QRect(QPoint(1200, 300), results) << workArea << QPoint(1366, 300);
    // 3286 is the first column after the work area, 1366 + 1920, so the window's last column lands
    // on the area's last one.
    QTest::newRow("past the right edge: moved left")
        << QRect(QPoint(3000, 300), results) << workArea << QPoint(3286 - 649, 300);
    QTest::newRow("under the top panel: moved down")
        << QRect(QPoint(1500, 10), results) << workArea << QPoint(1500, 40);
    QTest::newRow("past the bottom: moved up")
        << QRect(QPoint(1500, 900), results) << workArea << QPoint(1500, 1080 - 428);
    QTest::newRow("past two edges at once")
        << QRect(QPoint(3000, 900), results) << workArea << QPoint(3286 - 649, 1080 - 428);
    // Aligned to the bottom, the top would be at 1080 - 1200 = -120. The top edge takes
    // precedence, so the overflow goes below and the title bar stays in view.
    QTest::newRow("taller than the work area: its top at the work area's")
        << QRect(1500, 300, 892, 1200) << workArea << QPoint(1500, 40);
    // The same precedence sideways: fitting the right edge would put the left at 3286 - 2000 =
    // 1286, before the area's 1366.
    QTest::newRow("wider than the work area: its left at the work area's")
        << QRect(1200, 300, 2000, 428) << workArea << QPoint(1366, 300);
}

void tst_Placement::insideWorkArea()
{
    QFETCH(QRect, window);
    QFETCH(QRect, workArea);
    QFETCH(QPoint, expected);
    QCOMPARE(::insideWorkArea(window, workArea), expected);
}

void tst_Placement::fittingLayoutScale_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<double>("expected");

    // The client size is in designed pixels and is multiplied by the ratio; the frame and the work
    // area are in device pixels and are not. The expected scale is the smaller of the two
    // quotients of free space and client, at most 1.
    const QSize mainWindow(890, 738);
    // Openbox's frame: a title bar of 21 pixels over borders of 1, however dense the screen.
    const QMargins frame(1, 21, 1, 1);
    QTest::newRow("fits as designed") << mainWindow << 1.0 << frame << QSize(1920, 1040) << 1.0;
    // 890 + 1 + 1 = 892 and 738 + 21 + 1 = 760, so an exact fit is not reduced.
    QTest::newRow("fits exactly, frame included")
        << mainWindow << 1.0 << frame << QSize(892, 760) << 1.0;
    QTest::newRow("one pixel short in height")
        << mainWindow << 1.0 << frame << QSize(892, 759) << 737.0 / 738;
    // 738 * 1.5 = 1107 device pixels are wanted, and 1032 - 22 = 1010 are free. The width, 1335,
    // fits.
    QTest::newRow("150 % over a 48-pixel bottom panel")
        << mainWindow << 1.5 << frame << QSize(1920, 1032) << 1010.0 / 1107;
    // 1058 / 1476 is about 0.717 of the 200 % layout, which is 1.43 device pixels for a designed
    // one. That is well over the floor of 0.75, although the scale itself is below it.
    QTest::newRow("200 % on 1920 x 1080: fits at 1.43 device pixels a pixel")
        << mainWindow << 2.0 << frame << QSize(1920, 1080) << 1058.0 / 1476;
    QTest::newRow("200 % over a 48-pixel bottom panel: fits at 1.37 device pixels a pixel")
        << mainWindow << 2.0 << frame << QSize(1920, 1032) << 1010.0 / 1476;
    QTest::newRow("200 % on 2560 x 1440 over a 64-pixel panel")
        << mainWindow << 2.0 << frame << QSize(2560, 1376) << 1354.0 / 1476;
    QTest::newRow("100 % on 1366 x 768 under a 40-pixel top panel")
        << mainWindow << 1.0 << frame << QSize(1366, 728) << 706.0 / 738;
    // The width decides: (910 - 10) / 1000 = 0.9, while the height has 1011 pixels free for 400.
    QTest::newRow("too narrow rather than too low")
        << QSize(1000, 400) << 1.0 << QMargins(5, 24, 5, 5) << QSize(910, 1040) << 0.9;
    QTest::newRow("a thick frame counts")
        << mainWindow << 1.0 << QMargins(50, 100, 50, 60) << QSize(990, 898) << 1.0;
    // The floor of 0.75 falls at 553.5 pixels of height, so 554 is the first whole number above
    // it.
    QTest::newRow("just above the floor")
        << mainWindow << 1.0 << frame << QSize(1920, 22 + 554) << 554.0 / 738;
    // The height would allow only 458 / 738, about 0.62, so the window is left larger than the
    // work area.
    QTest::newRow("640 x 480: too small even at the floor")
        << mainWindow << 1.0 << frame << QSize(640, 480) << 0.75;
    // Nothing is left for the client, and the quotient of 0 is raised to the floor.
    QTest::newRow("only the frame fits: the floor")
        << mainWindow << 1.0 << frame << QSize(2, 22) << 0.75;
    // The floor is on the glass: three quarters of a device pixel for each designed pixel.
    QTest::newRow("just above the floor at 200 %")
        << mainWindow << 2.0 << frame << QSize(1920, 22 + 554) << 554.0 / 1476;
    // 0.75 / 2 = 0.375; the height alone would give 458 / 1476, about 0.31.
    QTest::newRow("640 x 480 at 200 %: the floor, half the scale of 100 %'s")
        << mainWindow << 2.0 << frame << QSize(640, 480) << 0.375;
    QTest::newRow("640 x 480 at 150 %: the floor")
        << mainWindow << 1.5 << frame << QSize(640, 480) << 0.5;
    // The floor would come to 0.75 / 0.5 = 1.5, so the limit of 1 has to win over it, even though
    // the window does not fit.
    QTest::newRow("a ratio below three quarters: never enlarged to the floor")
        << mainWindow << 0.5 << frame << QSize(320, 240) << 1.0;
    // 407 * 2.5 = 1017.5, and with the frame's 22 it stays under 1080: a high ratio alone does not
    // reduce the layout.
    QTest::newRow("a small window on a 250 % screen")
        << QSize(647, 407) << 2.5 << frame << QSize(1920, 1080) << 1.0;
}

void tst_Placement::fittingLayoutScale()
{
    QFETCH(QSize, client);
    QFETCH(double, ratio);
    QFETCH(QMargins, frame);
    QFETCH(QSize, workArea);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, so the fractions in the table need not
    // match to the last bit.
    QCOMPARE(::fittingLayoutScale(client, ratio, frame, workArea), expected);
}

void tst_Placement::roomBelow_data()
{
    QTest::addColumn<QRect>("control");
    QTest::addColumn<Rects>("others");
    QTest::addColumn<std::optional<int>>("expected");

    // The main window's note, its diagram and a field right of the diagram.
    const QRect note(24, 65, 838, 38);
    const QRect diagram(24, 125, 450, 596);
    const QRect field(504, 169, 289, 27);
    // Measured from top to top, 125 - 65 = 60, so the room includes the note's own height of 38.
    QTest::newRow("the note: down to the diagram")
        << note << Rects{diagram, field} << std::optional<int>(60);
    // The same controls in the other order: the field would give 169 - 65 = 104, and the smaller
    // distance must win wherever it stands in the list.
    QTest::newRow("the nearest below counts")
        << note << Rects{field, diagram} << std::optional<int>(60);
    // The control ends at column 423 and the field starts at 504. Although the field lies lower,
    // they share no column, so there is no limit and the result is empty rather than 0.
    QTest::newRow("beside it is no limit")
        << QRect(24, 65, 400, 38) << Rects{field} << std::optional<int>();
    QTest::newRow("above it is no limit") << field << Rects{note} << std::optional<int>();
    // The control's last column is 24, the other's first: a single shared column is enough to
    // limit it.
    QTest::newRow("sharing one column")
        << QRect(0, 0, 25, 10) << Rects{QRect(24, 40, 5, 5)} << std::optional<int>(40);
}

void tst_Placement::roomBelow()
{
    QFETCH(QRect, control);
    QFETCH(Rects, others);
    QFETCH(std::optional<int>, expected);
    QCOMPARE(::roomBelow(control, others), expected);
}

// The functions take their screens and struts as arguments, so the tests need neither an
// application object nor a real display.
QTEST_APPLESS_MAIN(tst_Placement)
#include "tst_placement.moc"
