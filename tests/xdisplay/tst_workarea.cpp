// The main window on screens it does not fit as designed, with a panel taking a strip of the
// screen as a real panel does: its layout is scaled down until the window, frame included, fits
// the work area, so that the "Caculate" button and the title bar can be reached; never below the
// smallest legible size.
#include "panel.h"
#include "programondisplay.h"
#include "x11display.h"
#include "xserver.h"

#include <QTest>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;
// A window manager that is still starting may miss a panel shown meanwhile (openbox does, most
// times): the panel is shown again if it is not taken in by then, and waited on longer.
constexpr int missedPanelMs = 1000;
const QSize designedClient(890, 738);
const QRect designedButton(568, 640, 225, 57);

QString describe(const QRect &frame)
{
    return u"frame %1,%2 %3x%4"_s.arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace

class tst_WorkArea : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void mainWindowFitsTheWorkArea_data();
    void mainWindowFitsTheWorkArea();

private:
    std::optional<XServer> server;
    std::optional<X11Display> display;
    std::optional<Panel> panel;
    ProgramProcess program;
};

void tst_WorkArea::cleanup()
{
    program.kill();
    program.waitForFinished();
    panel.reset();
    display.reset();
    server.reset();
}

void tst_WorkArea::mainWindowFitsTheWorkArea_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("panelEdge");
    QTest::addColumn<int>("panelThickness");
    // Whether the window fits above the smallest legible scale.
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("windowManager");

    // clang-format off
    QTest::newRow("1920 x 1080 at 150 % over a 48-pixel bottom panel")
        << QSize(1920, 1080) << 1.5 << int(Panel::Bottom) << 48 << true << u"openbox"_s;
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"openbox"_s;
    // These two shrink a window taller than the work area themselves, cutting off its bottom.
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel, metacity")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"metacity"_s;
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel, marco")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"marco"_s;
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel, xfwm4")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"xfwm4"_s;
    // Frames a window only as it maps it, and keeps a window placed above the work area there.
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel, fluxbox")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"fluxbox"_s;
    QTest::newRow("1920 x 1080 at 150 % over a 48-pixel bottom panel, fluxbox")
        << QSize(1920, 1080) << 1.5 << int(Panel::Bottom) << 48 << true << u"fluxbox"_s;
    // With its own tray at the bottom as well.
    QTest::newRow("1366 x 768 at 100 % under a 40-pixel top panel, jwm")
        << QSize(1366, 768) << 1.0 << int(Panel::Top) << 40 << true << u"jwm"_s;
    // With its own taskbar at the bottom as well, the window does not fit even at the smallest
    // legible size, and icewm would push it up until its bottom fits: its title bar stays below
    // the top panel all the same.
    QTest::newRow("1024 x 600 at 100 % under a 40-pixel top panel, icewm")
        << QSize(1024, 600) << 1.0 << int(Panel::Top) << 40 << false << u"icewm"_s;
    QTest::newRow("1366 x 768 at 125 % under a 40-pixel top panel, icewm")
        << QSize(1366, 768) << 1.25 << int(Panel::Top) << 40 << true << u"icewm"_s;
    QTest::newRow("1920 x 1080 at 200 % over a 48-pixel bottom panel")
        << QSize(1920, 1080) << 2.0 << int(Panel::Bottom) << 48 << true << u"openbox"_s;
    QTest::newRow("1024 x 600 at 200 %: the smallest legible size on the glass")
        << QSize(1024, 600) << 2.0 << int(Panel::Bottom) << 48 << false << u"openbox"_s;
    // clang-format on
}

void tst_WorkArea::mainWindowFitsTheWorkArea()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, ratio);
    QFETCH(int, panelEdge);
    QFETCH(int, panelThickness);
    QFETCH(bool, fits);
    QFETCH(QString, windowManager);

    server.emplace();
    QVERIFY2(server->start(screen, windowManager), qPrintable(server->errorString()));
    display.emplace(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    panel.emplace();
    QVERIFY(panel->open(server->displayName(), Panel::Edge(panelEdge), panelThickness));
    const QRect besidePanel = panelEdge == Panel::Top
        ? QRect(0, panelThickness, screen.width(), screen.height() - panelThickness)
        : QRect(QPoint(0, 0), screen - QSize(0, panelThickness));
    // The window manager takes the panel's strip out of the work area as it manages the panel,
    // and the strips of its own taskbar where it has one.
    const auto panelTakenOut = [&] {
        const QRect area = display->workArea();
        return !area.isEmpty() && besidePanel.contains(area);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (QTest::qWaitFor(panelTakenOut, attempt == 0 ? missedPanelMs : timeoutMs))
            break;
        panel->showAgain();
    }
    QVERIFY(panelTakenOut());
    const QRect workArea = display->workArea();
    display->setResources(u"Xft.dpi: %1\n"_s.arg(qRound(96 * ratio)));

    program.setProcessEnvironment(display->environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    WindowId mainWindow = 0;
    // fluxbox does not always make the window of a program started without a launcher active.
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = display->visibleWindow(u"Morvalen"_s)) != 0, timeoutMs);

    if (!fits) {
        // At the floor, three quarters of a device pixel for each designed pixel, within a
        // device-independent pixel as the size is rounded down, and cut to the work area, its
        // title bar below a top panel whatever the window manager does with windows too large
        // for it.
        const QSize smallest = designedClient * 0.75;
        const int tolerance = int(std::ceil(ratio));
        QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(display->clientArea(mainWindow).width() - smallest.width()) <= tolerance,
            timeoutMs);
        QTest::qWait(500);
        const QRect frame = display->frame(mainWindow);
        QVERIFY2(frame.top() >= workArea.top(), qPrintable(describe(frame)));
        QVERIFY2(frame.bottom() <= workArea.bottom() + 1, qPrintable(describe(frame)));
        return;
    }
    // Settled: the whole frame in the work area.
    QTRY_VERIFY2_WITH_TIMEOUT(
        workArea.contains(display->frame(mainWindow)),
        qPrintable(describe(display->frame(mainWindow)) + u" outside "_s + describe(workArea)),
        timeoutMs);
    QTest::qWait(500);
    const QRect frame = display->frame(mainWindow);
    const QRect client = display->clientArea(mainWindow);
    QVERIFY2(workArea.contains(frame), qPrintable(describe(frame)));
    // The whole window scaled as one, not cut by the window manager: the client area keeps the
    // designed proportions, and the button its place in it.
    const double scale = double(client.height()) / designedClient.height();
    QVERIFY(scale < ratio);
    QVERIFY(std::abs(client.width() - designedClient.width() * scale) <= 2);
    const QRect button(client.topLeft() + designedButton.topLeft() * scale,
                       designedButton.size() * scale);
    QVERIFY(workArea.contains(button));
    // The title bar is below a panel at the top.
    QVERIFY(frame.top() >= workArea.top());
}

QTEST_GUILESS_MAIN(tst_WorkArea)
#include "tst_workarea.moc"
