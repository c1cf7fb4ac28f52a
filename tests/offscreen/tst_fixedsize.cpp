// Where a window of fixed size goes when its frame is asked to change, over a table of requests.
#include "FixedSize.h"

#include <QTest>

// Makes the type known to Qt's meta-type system, through which addColumn and QFETCH pass the
// request column.
Q_DECLARE_METATYPE(TFrameRequest)

namespace {

// Results' frame at 100 %: its client area, 647 x 407, in Windows 10's borders.
const QSize resultsFrame(663, 446);

} // namespace

// Checks keptFrame as a calculation on rectangles, with no window made. Each row gives a requested
// frame, the kind of request and the work area, and the slot compares the result with the expected
// frame. The size expected is that of resultsFrame in each row, so what the rows really tell apart
// is the place.
class tst_FixedSize : public QObject
{
    Q_OBJECT
private slots:
    void keptFrame_data();
    void keptFrame();
};

void tst_FixedSize::keptFrame_data()
{
    QTest::addColumn<QRect>("requested");
    QTest::addColumn<TFrameRequest>("request");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("expected");

    // Results at (300, 200), on a screen of 1920 x 1080 with the taskbar at the bottom.
    const QRect workArea(0, 0, 1920, 1040);
    const auto normal = TFrameRequest::Normal;
    const auto maximized = TFrameRequest::Maximized;
    // clang-format off
    QTest::newRow("bottom-right corner dragged out keeps place and size")
        << QRect(300, 200, 763, 526) << normal << workArea << QRect(300, 200, 663, 446);
    QTest::newRow("bottom-right corner dragged in keeps place and size")
        << QRect(300, 200, 500, 300) << normal << workArea << QRect(300, 200, 663, 446);
    // The left edge goes from 300 to 240 and the width from 663 to 723, so the right edge asked
    // for stays at 963. With the width held at 663, the window ends at 903 instead.
    QTest::newRow("left border dragged out moves the window left")
        << QRect(240, 200, 723, 446) << normal << workArea << QRect(240, 200, 663, 446);
    QTest::newRow("left border dragged in moves the window right")
        << QRect(350, 200, 613, 446) << normal << workArea << QRect(350, 200, 663, 446);
    QTest::newRow("top border dragged up moves the window up")
        << QRect(300, 150, 663, 496) << normal << workArea << QRect(300, 150, 663, 446);
    QTest::newRow("top-left corner dragged moves the window both ways")
        << QRect(260, 170, 703, 476) << normal << workArea << QRect(260, 170, 663, 446);
    QTest::newRow("a move alone is left as it is")
        << QRect(20, 30, 663, 446) << normal << workArea << QRect(20, 30, 663, 446);
    // At x = 1800 the window reaches 2463 on a screen 1920 wide, and it is not pulled back.
    QTest::newRow("a resize past the screen's edge keeps the requested place")
        << QRect(1800, 1000, 800, 600) << normal << workArea << QRect(1800, 1000, 663, 446);
    // Maximised from where it was, whatever size is asked for.
    QTest::newRow("maximised: its size at the work area's top-left corner")
        << QRect(300, 200, 1920, 1040) << maximized << workArea << QRect(0, 0, 663, 446);
    // The size asked for is already the fixed one, so the new place follows from the kind of
    // request and not from a change of size.
    QTest::newRow("maximised below a panel at the top")
        << QRect(300, 200, 663, 446) << maximized << QRect(0, 40, 1920, 1040)
        << QRect(0, 40, 663, 446);
    QTest::newRow("maximised right of a panel at the left")
        << QRect(300, 200, 1858, 1080) << maximized << QRect(62, 0, 1858, 1080)
        << QRect(62, 0, 663, 446);
    // The work area starts at x = -1280, so a place limited to zero or more would land on the
    // wrong screen.
    QTest::newRow("maximised on a screen left of the primary")
        << QRect(-900, 200, 1280, 984) << maximized << QRect(-1280, 0, 1280, 984)
        << QRect(-1280, 0, 663, 446);
    QTest::newRow("maximised on a work area smaller than the window keeps its size")
        << QRect(100, 50, 640, 440) << maximized << QRect(0, 0, 640, 440)
        << QRect(0, 0, 663, 446);
    // clang-format on
}

void tst_FixedSize::keptFrame()
{
    QFETCH(QRect, requested);
    QFETCH(TFrameRequest, request);
    QFETCH(QRect, workArea);
    QFETCH(QRect, expected);

    // The leading :: picks the free function; without it the name would mean this slot, which
    // takes no arguments.
    QCOMPARE(::keptFrame(requested, request, resultsFrame, workArea), expected);
}

QTEST_APPLESS_MAIN(tst_FixedSize)
#include "tst_fixedsize.moc"
