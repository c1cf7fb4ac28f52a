// The work area that an X desktop's panels leave on each monitor, over a table of panels.
#include "Struts.h"

#include <QTest>

using Struts = QList<TStrut>;

namespace {

// A 1366 x 768 laptop with a 1920 x 1080 screen on its right, their tops aligned.
const QRect laptop(0, 0, 1366, 768);
const QRect external(1366, 0, 1920, 1080);
const QSize desktop(3286, 1080);

} // namespace

class tst_Struts : public QObject
{
    Q_OBJECT
private slots:
    void monitorWorkArea_data();
    void monitorWorkArea();
    void workAreaBesidePanel_data();
    void workAreaBesidePanel();
    void workAreaBesideWholeEdges_data();
    void workAreaBesideWholeEdges();
};

void tst_Struts::monitorWorkArea_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<Struts>("struts");
    QTest::addColumn<QRect>("expected");

    const TStrut laptopTopPanel{.top = 40, .topStartX = 0, .topEndX = 1365};
    // Along the bottom of the desktop, reaching up past the foot of the shorter monitor.
    const TStrut laptopBottomPanel{
        .bottom = 1080 - 768 + 32, .bottomStartX = 0, .bottomEndX = 1365};
    const TStrut externalBottomPanel{.bottom = 47, .bottomStartX = 1366, .bottomEndX = 3285};
    const TStrut externalLeftPanel{.left = 1366 + 48, .leftStartY = 0, .leftEndY = 1079};

    QTest::newRow("no panels: the whole monitor") << laptop << desktop << Struts{} << laptop;
    QTest::newRow("a top panel on the laptop")
        << laptop << desktop << Struts{laptopTopPanel} << QRect(0, 40, 1366, 728);
    QTest::newRow("the laptop's panel leaves the other monitor whole")
        << external << desktop << Struts{laptopTopPanel} << external;
    QTest::newRow("a bottom panel on the shorter monitor")
        << laptop << desktop << Struts{laptopBottomPanel} << QRect(0, 0, 1366, 736);
    QTest::newRow("a bottom panel on the external monitor")
        << external << desktop << Struts{laptopTopPanel, externalBottomPanel}
        << QRect(1366, 0, 1920, 1033);
    QTest::newRow("a panel on each monitor: the laptop's own")
        << laptop << desktop << Struts{laptopTopPanel, externalBottomPanel}
        << QRect(0, 40, 1366, 728);
    QTest::newRow("a left panel on the right monitor")
        << external << desktop << Struts{externalLeftPanel} << QRect(1414, 0, 1872, 1080);
    QTest::newRow("a right panel on the left monitor")
        << laptop << desktop << Struts{{.right = 1920 + 60, .rightStartY = 0, .rightEndY = 767}}
        << QRect(0, 0, 1306, 768);
    QTest::newRow("two panels at one edge: the deeper")
        << laptop << desktop << Struts{laptopTopPanel, {.top = 24, .topStartX = 0, .topEndX = 1365}}
        << QRect(0, 40, 1366, 728);
    QTest::newRow("a strip along part of the monitor's edge counts")
        << laptop << desktop << Struts{{.top = 30, .topStartX = 600, .topEndX = 700}}
        << QRect(0, 30, 1366, 738);
    QTest::newRow("a strip ending one pixel before the monitor")
        << external << desktop << Struts{{.top = 30, .topStartX = 0, .topEndX = 1365}} << external;
    QTest::newRow("a strip starting at the monitor's last pixel")
        << laptop << desktop << Struts{{.top = 30, .topStartX = 1365, .topEndX = 2000}}
        << QRect(0, 30, 1366, 738);
    QTest::newRow("a strip reaching only the space under the shorter monitor")
        << laptop << desktop << Struts{{.bottom = 200, .bottomStartX = 0, .bottomEndX = 1365}}
        << laptop;
    QTest::newRow("strips covering the whole monitor: the whole monitor")
        << laptop << desktop << Struts{{.top = 800, .topStartX = 0, .topEndX = 1365}} << laptop;
    QTest::newRow("the monitor below another")
        << QRect(0, 1080, 1920, 1080) << QSize(1920, 2160)
        << Struts{{.bottom = 40, .bottomStartX = 0, .bottomEndX = 1919},
                  {.top = 30, .topStartX = 0, .topEndX = 1919}}
        << QRect(0, 1080, 1920, 1040);
}

void tst_Struts::monitorWorkArea()
{
    QFETCH(QRect, monitor);
    QFETCH(QSize, desktop);
    QFETCH(Struts, struts);
    QFETCH(QRect, expected);
    QCOMPARE(::monitorWorkArea(monitor, desktop, struts), expected);
}

void tst_Struts::workAreaBesidePanel_data()
{
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QRect>("expected");

    // A tray along the foot of the laptop, above the space under the shorter monitor.
    const QRect trayOnLaptop(0, 743, 1366, 25);

    QTest::newRow("a tray at the foot of the shorter monitor")
        << trayOnLaptop << laptop << desktop << QRect(0, 0, 1366, 743);
    QTest::newRow("the laptop's tray leaves the other monitor whole")
        << trayOnLaptop << external << desktop << external;
    QTest::newRow("a panel along the top of the right monitor")
        << QRect(1366, 0, 1920, 30) << external << desktop << QRect(1366, 30, 1920, 1050);
    QTest::newRow("a panel along part of the monitor's top edge")
        << QRect(400, 0, 500, 24) << laptop << desktop << QRect(0, 24, 1366, 744);
    QTest::newRow("a panel down the left of the right monitor")
        << QRect(1366, 0, 48, 1080) << external << desktop << QRect(1414, 0, 1872, 1080);
    QTest::newRow("a panel down the right of the left monitor")
        << QRect(1306, 0, 60, 768) << laptop << desktop << QRect(0, 0, 1306, 768);
    // Stacked, the laptop over the other screen: the tray's edge is the laptop's foot, not the
    // desktop's, and the monitor below is left whole.
    QTest::newRow("a tray at the foot of the upper monitor")
        << trayOnLaptop << laptop << QSize(1920, 1848) << QRect(0, 0, 1366, 743);
    QTest::newRow("the upper monitor's tray leaves the lower whole")
        << trayOnLaptop << QRect(0, 768, 1920, 1080) << QSize(1920, 1848)
        << QRect(0, 768, 1920, 1080);
}

void tst_Struts::workAreaBesidePanel()
{
    QFETCH(QRect, panel);
    QFETCH(QRect, monitor);
    QFETCH(QSize, desktop);
    QFETCH(QRect, expected);
    const TStrut strut = ::strutOfPanel(panel, monitor, desktop);
    QCOMPARE(::monitorWorkArea(monitor, desktop, {strut}), expected);
}

void tst_Struts::workAreaBesideWholeEdges_data()
{
    QTest::addColumn<QMargins>("edges");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QRect>("expected");

    // A 26-pixel taskbar asking for the desktop's bottom edge.
    const QMargins bottom(0, 0, 0, 26);
    const QRect alongDesktopFoot(1366, 1054, 1920, 26);
    // The same, along the foot of the laptop, which ends 312 pixels above the desktop's foot.
    const QRect alongLaptopFoot(0, 742, 1366, 26);

    // clang-format off
    QTest::newRow("a taskbar along the desktop's foot")
        << bottom << alongDesktopFoot << external << QRect(1366, 0, 1920, 1054);
    QTest::newRow("a strip along the desktop's foot misses the shorter monitor")
        << bottom << alongDesktopFoot << laptop << laptop;
    QTest::newRow("counted from the shorter monitor's foot: kept there")
        << bottom << alongLaptopFoot << laptop << QRect(0, 0, 1366, 742);
    QTest::newRow("counted from the shorter monitor's foot: the other left whole")
        << bottom << alongLaptopFoot << external << external;
    QTest::newRow("a top panel keeps the whole top edge")
        << QMargins(0, 30, 0, 0) << QRect(0, 0, 1366, 30) << external
        << QRect(1366, 30, 1920, 1050);
    QTest::newRow("a panel down the desktop's left edge")
        << QMargins(48, 0, 0, 0) << QRect(0, 0, 48, 768) << laptop << QRect(48, 0, 1318, 768);
    QTest::newRow("no edges asked for: nothing kept, wherever it lies")
        << QMargins() << alongLaptopFoot << laptop << laptop;
    // clang-format on
}

void tst_Struts::workAreaBesideWholeEdges()
{
    QFETCH(QMargins, edges);
    QFETCH(QRect, window);
    QFETCH(QRect, monitor);
    QFETCH(QRect, expected);
    const TStrut strut = ::strutOfWholeEdges(edges, window, monitor, desktop);
    QCOMPARE(::monitorWorkArea(monitor, desktop, {strut}), expected);
}

QTEST_APPLESS_MAIN(tst_Struts)
#include "tst_struts.moc"
