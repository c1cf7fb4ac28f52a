// The program on a desktop of two monitors side by side, a 1366 x 768 laptop at 100 % and a
// 1920 x 1080 screen at another scale, set per monitor as desktops set it
// (QT_SCREEN_SCALE_FACTORS), with a panel on each. Moved from one monitor to the other by the
// window manager, the main window is fitted again to the monitor it is on, as if it had opened
// there: at that monitor's scale, wholly inside its work area, the "Caculate" button within
// reach. Results opens on the main window's monitor, at its scale, wholly inside its work area.
// Told of new dots per inch by the desktop's settings manager, the window is fitted again too.
// Left alone on the laptop as the other monitor is unplugged, it is fitted to the laptop; a
// monitor plugged in beside it leaves it as it is. On an X server whose monitors are Xinerama's
// heads, with no RandR, which Qt takes for one wide screen, the main window opens on the head
// that holds the pointer, fitted to it and centred on it, and Results on the same head; moved
// to the other head, it is fitted again to that one.
#include "imagecomparison.h"
#include "panel.h"
#include "programondisplay.h"
#include "windowdefinitions.h"
#include "x11display.h"
#include "xserver.h"
#include "xsettings.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;
// A window manager that is still starting may miss a panel shown meanwhile (openbox does, most
// times): the panel is shown again if it is not taken in by then, and waited on longer.
constexpr int missedPanelMs = 1000;
constexpr int missedActivationMs = 2000;

const Monitor laptop{u"LAPTOP"_s, QRect(0, 0, 1366, 768)};
const Monitor external{u"EXT"_s, QRect(1366, 0, 1920, 1080)};
// Room for the main window at 200 % without making it smaller.
const Monitor largeExternal{u"EXT"_s, QRect(1366, 0, 3840, 2160)};
// Xinerama's heads: a 1024 x 600 netbook, too small for the main window as designed, with a
// 1280 x 1024 screen on its right. Centred on both together, the main window would lie across
// the seam.
const QRect netbookHead(0, 0, 1024, 600);
const QRect externalHead(1024, 0, 1280, 1024);
const QString assetsFolder = QStringLiteral(MORVALEN_ASSETS_DIR);
constexpr int laptopTopPanel = 40;
// The least a window's layout is scaled to, in pixels on the glass for each designed pixel.
constexpr double legibleScale = 0.75;
constexpr int externalBottomPanel = 47;

QString describe(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class tst_TwoMonitors : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void fittedToTheMonitorItIsOn_data();
    void fittedToTheMonitorItIsOn();
    void fittedAgainForNewDotsPerInch_data();
    void fittedAgainForNewDotsPerInch();
    void fittedAsMonitorsComeAndGo_data();
    void fittedAsMonitorsComeAndGo();
    void picturesDrawnForTheMonitorItIsOn_data();
    void picturesDrawnForTheMonitorItIsOn();
    void openedOnThePointersHead_data();
    void openedOnThePointersHead();
    void fittedAgainOnTheHeadItIsMovedTo_data();
    void fittedAgainOnTheHeadItIsMovedTo();

private:
    // On the laptop and the other monitor given, with a panel on each where asked.
    void startDesktop(bool panels, const Monitor &other = external,
                      const QString &windowManager = u"openbox"_s);
    // On Xinerama's two heads, with no RandR, with the pointer on the one given; with the window
    // manager's own taskbar along the netbook's foot, as thick as given, where it has one.
    void startXineramaDesktop(const QRect &pointerHead, const QString &windowManager = u"openbox"_s,
                              int netbookTaskbar = 0);
    // Starts the program, and waits for its main window to be active; 0 when it is not.
    WindowId startProgram(const QProcessEnvironment &environment);
    // Opens Results from the main window, as Return in it does, and waits for Results to be
    // active; 0 when it is not.
    WindowId openResults(WindowId mainWindow);
    // Checks that the window, at the monitor's ratio, is as large as fits the work area with its
    // frame, whole inside it; and that the defined control lies inside the work area too.
    void checkFitted(WindowId window, const TFormDefinition &definition, const QRect &workArea,
                     qreal ratio, const QString &control) const;
    // Checks that the main window's picture shows its drawing for the ratio, pixel for pixel at
    // 1 or 2, resampled from the drawing at twice the size in between, the window at that scale.
    void checkPicture(WindowId window, qreal ratio) const;

    std::optional<XServer> server;
    std::optional<X11Display> display;
    std::optional<Panel> topPanel;
    std::optional<Panel> bottomPanel;
    std::optional<XSettings> settings;
    ProgramProcess program;
};

void tst_TwoMonitors::cleanup()
{
    program.kill();
    program.waitForFinished();
    settings.reset();
    topPanel.reset();
    bottomPanel.reset();
    display.reset();
    server.reset();
}

void tst_TwoMonitors::startDesktop(bool panels, const Monitor &other, const QString &windowManager)
{
    const QSize desktopSize = laptop.geometry.united(other.geometry).size();
    server.emplace();
    QVERIFY2(server->start(desktopSize, windowManager, {laptop, other}),
             qPrintable(server->errorString()));
    display.emplace(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    if (!panels)
        return;
    topPanel.emplace();
    QVERIFY(topPanel->open(server->displayName(), Panel::Top, laptopTopPanel, laptop.geometry));
    bottomPanel.emplace();
    QVERIFY(bottomPanel->open(server->displayName(), Panel::Bottom, externalBottomPanel,
                              other.geometry));
    // Taken in by the window manager; openbox, metacity and marco then publish one work area for
    // the whole desktop that leaves out both strips.
    const bool oneWorkArea =
        QStringList{u"openbox"_s, u"metacity"_s, u"marco"_s}.contains(windowManager);
    const QRect bothPanelsOut(0, laptopTopPanel, desktopSize.width(),
                              desktopSize.height() - laptopTopPanel - externalBottomPanel);
    const auto panelsTakenIn = [&] {
        return topPanel->isManaged() && bottomPanel->isManaged()
            && (!oneWorkArea || display->workArea() == bothPanelsOut);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (QTest::qWaitFor(panelsTakenIn, attempt == 0 ? missedPanelMs : timeoutMs))
            break;
        topPanel->showAgain();
        bottomPanel->showAgain();
    }
    QVERIFY(panelsTakenIn());
}

void tst_TwoMonitors::fittedToTheMonitorItIsOn_data()
{
    QTest::addColumn<qreal>("externalRatio");
    QTest::addColumn<bool>("panels");
    // The monitors the main window is moved to in turn, after opening on the laptop.
    QTest::addColumn<QStringList>("movedTo");
    QTest::addColumn<QString>("windowManager");
    // The window manager's own tray or taskbar along the laptop's foot: jwm's or icewm's, as
    // Debian configures them.
    QTest::addColumn<int>("laptopTray");

    QTest::newRow("opened on the laptop under its panel")
        << 1.5 << true << QStringList{} << u"openbox"_s << 0;
    QTest::newRow("moved to the 150 % screen over its panel")
        << 1.5 << true << QStringList{external.name} << u"openbox"_s << 0;
    QTest::newRow("moved to the 150 % screen and back to the laptop")
        << 1.5 << true << QStringList{external.name, laptop.name} << u"openbox"_s << 0;
    QTest::newRow("moved to the 200 % screen over its panel")
        << 2.0 << true << QStringList{external.name} << u"openbox"_s << 0;
    QTest::newRow("moved to the 150 % screen, no panels")
        << 1.5 << false << QStringList{external.name} << u"openbox"_s << 0;
    QTest::newRow("moved to the 200 % screen and back, no panels")
        << 2.0 << false << QStringList{external.name, laptop.name} << u"openbox"_s << 0;
    for (const QString &windowManager : {u"metacity"_s, u"marco"_s, u"fluxbox"_s}) {
        QTest::addRow("moved to the 150 %% screen and back over their panels, %s",
                      qPrintable(windowManager))
            << 1.5 << true << QStringList{external.name, laptop.name} << windowManager << 0;
    }
    QTest::newRow("moved to the 150 % screen and back over their panels and a tray, jwm")
        << 1.5 << true << QStringList{external.name, laptop.name} << u"jwm"_s << 25;
    QTest::newRow("moved to the 150 % screen and back over their panels and a taskbar, icewm")
        << 1.5 << true << QStringList{external.name, laptop.name} << u"icewm"_s << 26;
}

void tst_TwoMonitors::fittedToTheMonitorItIsOn()
{
    QFETCH(qreal, externalRatio);
    QFETCH(bool, panels);
    QFETCH(QStringList, movedTo);
    QFETCH(QString, windowManager);
    QFETCH(int, laptopTray);

    startDesktop(panels, external, windowManager);
    if (QTest::currentTestFailed())
        return;
    const auto workAreaOf = [&](const Monitor &monitor) {
        if (!panels)
            return monitor.geometry;
        return monitor.name == laptop.name
            ? monitor.geometry.adjusted(0, laptopTopPanel, 0, -laptopTray)
            : monitor.geometry.adjusted(0, 0, 0, -externalBottomPanel);
    };
    const auto ratioOf = [&](const Monitor &monitor) {
        return monitor.name == laptop.name ? 1.0 : externalRatio;
    };

    QProcessEnvironment environment = display->environment();
    environment.insert(u"QT_SCREEN_SCALE_FACTORS"_s,
                       u"%1=1;%2=%3"_s.arg(laptop.name, external.name).arg(externalRatio));
    const WindowId mainWindow = startProgram(environment);
    QVERIFY2(mainWindow, "the main window did not show");

    Monitor on = laptop;
    checkFitted(mainWindow, Form1Definition, workAreaOf(on), ratioOf(on), u"Button1"_s);
    if (QTest::currentTestFailed())
        return;
    for (const QString &name : movedTo) {
        on = name == laptop.name ? laptop : external;
        // Dropped a little inside the monitor, as a person drags it there.
        display->moveWindow(mainWindow, workAreaOf(on).topLeft() + QPoint(30, 30));
        checkFitted(mainWindow, Form1Definition, workAreaOf(on), ratioOf(on), u"Button1"_s);
        if (QTest::currentTestFailed())
            return;
    }

    const WindowId results = openResults(mainWindow);
    QVERIFY2(results, "Results did not show");
    checkFitted(results, Form2Definition, workAreaOf(on), ratioOf(on), u"Image1"_s);
}

void tst_TwoMonitors::fittedAgainForNewDotsPerInch_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<int>("newDotsPerInch");

    QTest::addColumn<bool>("onLaptop");

    // On the larger monitor, the window's size at 100 % differs from its size at 150 or 200 %,
    // which is as large as the work area leaves room for.
    QTest::newRow("100 % to 150 %") << 96 << 144 << false;
    QTest::newRow("150 % to 100 %") << 144 << 96 << false;
    QTest::newRow("100 % to 200 %") << 96 << 192 << false;
    // On the laptop, the window is as tall as the work area leaves room for at either scale.
    QTest::newRow("150 % to 100 % on the laptop") << 144 << 96 << true;
}

void tst_TwoMonitors::fittedAgainForNewDotsPerInch()
{
    QFETCH(int, dotsPerInch);
    QFETCH(int, newDotsPerInch);
    QFETCH(bool, onLaptop);

    startDesktop(true);
    if (QTest::currentTestFailed())
        return;
    settings.emplace();
    QVERIFY(settings->start(server->displayName(), dotsPerInch));
    const WindowId mainWindow = startProgram(display->environment());
    QVERIFY2(mainWindow, "the main window did not show");
    const QRect workArea = onLaptop ? laptop.geometry.adjusted(0, laptopTopPanel, 0, 0)
                                    : external.geometry.adjusted(0, 0, 0, -externalBottomPanel);
    if (!onLaptop)
        display->moveWindow(mainWindow, workArea.topLeft() + QPoint(30, 30));
    checkFitted(mainWindow, Form1Definition, workArea, dotsPerInch / 96.0, u"Button1"_s);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(settings->setDotsPerInch(newDotsPerInch));
    checkFitted(mainWindow, Form1Definition, workArea, newDotsPerInch / 96.0, u"Button1"_s);
}

void tst_TwoMonitors::fittedAsMonitorsComeAndGo_data()
{
    QTest::addColumn<bool>("startOnExternal");
    // The external screen unplugged, then, where asked, plugged in again.
    QTest::addColumn<bool>("pluggedInAgain");

    QTest::newRow("150 % screen unplugged under the window") << true << false;
    QTest::newRow("150 % screen unplugged under the window and plugged in again") << true << true;
    QTest::newRow("150 % screen unplugged and plugged in again beside the window") << false << true;
}

void tst_TwoMonitors::fittedAsMonitorsComeAndGo()
{
    QFETCH(bool, startOnExternal);
    QFETCH(bool, pluggedInAgain);

    startDesktop(true);
    if (QTest::currentTestFailed())
        return;
    const QRect laptopWorkArea = laptop.geometry.adjusted(0, laptopTopPanel, 0, 0);
    const QRect externalWorkArea = external.geometry.adjusted(0, 0, 0, -externalBottomPanel);
    QProcessEnvironment environment = display->environment();
    environment.insert(u"QT_SCREEN_SCALE_FACTORS"_s,
                       u"%1=1;%2=1.5"_s.arg(laptop.name, external.name));
    const WindowId mainWindow = startProgram(environment);
    QVERIFY2(mainWindow, "the main window did not show");
    // Dragged to the top of either monitor, off the place it opened at: on the laptop, the
    // window is as tall as the work area.
    const QRect startWorkArea = startOnExternal ? externalWorkArea : laptopWorkArea;
    std::optional<QMargins> frameExtents;
    QTRY_VERIFY_WITH_TIMEOUT((frameExtents = display->frameExtents(mainWindow)).has_value(),
                             timeoutMs);
    display->moveWindow(mainWindow,
                        startWorkArea.topLeft()
                            + QPoint(30 + frameExtents->left(), frameExtents->top()));
    checkFitted(mainWindow, Form1Definition, startWorkArea, startOnExternal ? 1.5 : 1.0,
                u"Button1"_s);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(server->removeMonitor(external.name), qPrintable(server->errorString()));
    // Left with the laptop alone, the window is on it, as if it had opened there.
    checkFitted(mainWindow, Form1Definition, laptopWorkArea, 1.0, u"Button1"_s);
    if (!pluggedInAgain || QTest::currentTestFailed())
        return;

    const QRect frame = display->frame(mainWindow);
    const QRect client = display->clientArea(mainWindow);
    QVERIFY2(server->setMonitor(external), qPrintable(server->errorString()));
    // A monitor plugged in beside it leaves the window where it is, as it is. The program
    // tells of no change, so the window is watched for a while.
    QTest::qWait(2000);
    QCOMPARE(display->frame(mainWindow), frame);
    QCOMPARE(display->clientArea(mainWindow), client);
}

void tst_TwoMonitors::picturesDrawnForTheMonitorItIsOn_data()
{
    QTest::addColumn<qreal>("externalRatio");
    QTest::addColumn<QStringList>("movedTo");

    QTest::newRow("opened on the laptop") << 2.0 << QStringList{};
    QTest::newRow("moved to the 200 % screen") << 2.0 << QStringList{largeExternal.name};
    QTest::newRow("moved to the 200 % screen and back to the laptop")
        << 2.0 << QStringList{largeExternal.name, laptop.name};
    QTest::newRow("moved to the 150 % screen and back to the laptop")
        << 1.5 << QStringList{largeExternal.name, laptop.name};
}

void tst_TwoMonitors::picturesDrawnForTheMonitorItIsOn()
{
    QFETCH(qreal, externalRatio);
    QFETCH(QStringList, movedTo);

    startDesktop(false, largeExternal);
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment = display->environment();
    environment.insert(u"QT_SCREEN_SCALE_FACTORS"_s,
                       u"%1=1;%2=%3"_s.arg(laptop.name, largeExternal.name).arg(externalRatio));
    const WindowId mainWindow = startProgram(environment);
    QVERIFY2(mainWindow, "the main window did not show");
    checkPicture(mainWindow, 1.0);
    for (const QString &name : movedTo) {
        const bool toLaptop = name == laptop.name;
        const Monitor &on = toLaptop ? laptop : largeExternal;
        display->moveWindow(mainWindow, on.geometry.topLeft() + QPoint(30, 30));
        checkPicture(mainWindow, toLaptop ? 1.0 : externalRatio);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_TwoMonitors::openedOnThePointersHead_data()
{
    QTest::addColumn<QRect>("head");

    QTest::newRow("pointer on the netbook") << netbookHead;
    QTest::newRow("pointer on the other monitor") << externalHead;
}

void tst_TwoMonitors::openedOnThePointersHead()
{
    QFETCH(QRect, head);

    startXineramaDesktop(head);
    if (QTest::currentTestFailed())
        return;
    const WindowId mainWindow = startProgram(display->environment());
    QVERIFY2(mainWindow, "the main window did not show");
    checkFitted(mainWindow, Form1Definition, head, 1.0, u"Button1"_s);
    if (QTest::currentTestFailed())
        return;
    // Centred, to the pixel that integer division leaves over.
    const QRect frame = display->frame(mainWindow);
    QVERIFY2((frame.center() - head.center()).manhattanLength() <= 2,
             qPrintable(u"frame "_s + describe(frame) + u" off the centre of "_s + describe(head)));

    const WindowId results = openResults(mainWindow);
    QVERIFY2(results, "Results did not show");
    checkFitted(results, Form2Definition, head, 1.0, u"Image1"_s);
}

void tst_TwoMonitors::fittedAgainOnTheHeadItIsMovedTo_data()
{
    QTest::addColumn<QList<QRect>>("movedTo");
    QTest::addColumn<bool>("dragged");
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<int>("netbookTaskbar");

    const QList<QRect> there{netbookHead};
    const QList<QRect> thereAndBack{netbookHead, externalHead};
    QTest::newRow("to the netbook") << there << false << u"openbox"_s << 0;
    QTest::newRow("to the netbook and back") << thereAndBack << false << u"openbox"_s << 0;
    QTest::newRow("dragged to the netbook and back") << thereAndBack << true << u"openbox"_s << 0;
    // xfwm4 drops what a window asks for while the user drags it.
    for (const QString &windowManager : {u"xfwm4"_s, u"metacity"_s, u"marco"_s}) {
        QTest::addRow("dragged to the netbook and back, %s", qPrintable(windowManager))
            << thereAndBack << true << windowManager << 0;
    }
    // A taskbar along the foot of the netbook, the shorter head, which the window manager's one
    // work area for both heads takes off the other one too.
    QTest::newRow("to the netbook and back over its taskbar, icewm")
        << thereAndBack << false << u"icewm"_s << 26;
    QTest::newRow("dragged to the netbook and back over its tray, jwm")
        << thereAndBack << true << u"jwm"_s << 25;
}

void tst_TwoMonitors::fittedAgainOnTheHeadItIsMovedTo()
{
    QFETCH(QList<QRect>, movedTo);
    QFETCH(bool, dragged);
    QFETCH(QString, windowManager);
    QFETCH(int, netbookTaskbar);

    startXineramaDesktop(externalHead, windowManager, netbookTaskbar);
    if (QTest::currentTestFailed())
        return;
    const auto workAreaOf = [&](const QRect &head) {
        return head == netbookHead ? head.adjusted(0, 0, 0, -netbookTaskbar) : head;
    };
    const WindowId mainWindow = startProgram(display->environment());
    QVERIFY2(mainWindow, "the main window did not show");
    checkFitted(mainWindow, Form1Definition, workAreaOf(externalHead), 1.0, u"Button1"_s);
    for (const QRect &head : movedTo) {
        // Most of it on the head, some of it still on the other.
        const QPoint place = head == netbookHead ? QPoint(head.right() - 700, 20)
                                                 : head.topLeft() + QPoint(-100, 20);
        if (dragged) {
            // By its title bar, in the middle of its top edge.
            const QRect frame = display->frame(mainWindow);
            const QRect client = display->clientArea(mainWindow);
            const QPoint grip(frame.width() / 2, (client.top() - frame.top()) / 2);
            display->drag(frame.topLeft() + grip, place + grip);
        } else {
            display->moveWindow(mainWindow, place);
        }
        checkFitted(mainWindow, Form1Definition, workAreaOf(head), 1.0, u"Button1"_s);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_TwoMonitors::startXineramaDesktop(const QRect &pointerHead, const QString &windowManager,
                                           int netbookTaskbar)
{
    server.emplace();
    QVERIFY2(server->startXineramaHeads({netbookHead.size(), externalHead.size()}, windowManager),
             qPrintable(server->errorString()));
    display.emplace(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    // The taskbar is in place once the window manager's one work area for both heads leaves it
    // out, and the netbook's foot below it from the other head too.
    if (netbookTaskbar > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(display->workArea().height(),
                                  netbookHead.height() - netbookTaskbar, timeoutMs);
    }
    display->movePointer(pointerHead.center());
}

WindowId tst_TwoMonitors::startProgram(const QProcessEnvironment &environment)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    if (!program.waitForStarted())
        return 0;
    WindowId mainWindow = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            mainWindow = display->visibleWindow(Form1Definition.Caption, program.processId());
            return mainWindow != 0;
        },
        timeoutMs);
    if (!shown)
        return 0;
    const auto active = [&] { return display->activeWindow() == mainWindow; };
    // fluxbox does not always make the window of a program started without a launcher active:
    // it is activated then, as a click on it would.
    if (!QTest::qWaitFor(active, missedActivationMs))
        display->activate(mainWindow);
    return QTest::qWaitFor(active, timeoutMs) ? mainWindow : 0;
}

WindowId tst_TwoMonitors::openResults(WindowId mainWindow)
{
    if (!typeInto(*display, mainWindow, u"Return"_s, timeoutMs))
        return 0;
    WindowId results = 0;
    const bool active = QTest::qWaitFor(
        [&] {
            results = display->visibleWindow(Form2Definition.Caption, program.processId());
            return results != 0 && display->activeWindow() == results;
        },
        timeoutMs);
    return active ? results : 0;
}

void tst_TwoMonitors::checkFitted(WindowId window, const TFormDefinition &definition,
                                  const QRect &workArea, qreal ratio, const QString &control) const
{
    const QSize designed = definedClientSize(definition);
    // The window manager's frame, in the X server's pixels whatever the scale.
    std::optional<QMargins> extents;
    QTRY_VERIFY_WITH_TIMEOUT((extents = display->frameExtents(window)).has_value(), timeoutMs);
    const QMargins frame = *extents;
    // The largest size that fits, never more than the monitor's scale calls for; never less than
    // three quarters of the designed size either, cut to the work area where even that is larger.
    const QSize room = workArea.size().shrunkBy(frame);
    const double scale = std::max(std::min({ratio, room.width() / double(designed.width()),
                                            room.height() / double(designed.height())}),
                                  legibleScale);
    const QSize expected =
        QSize(qRound(designed.width() * scale), qRound(designed.height() * scale)).boundedTo(room);
    // The layout is scaled from whole device-independent pixels, each of them a pixel or two on
    // the screen, and Qt gives the frame in them too: the size may be a step or two short.
    const int tolerance = 2 * int(std::ceil(ratio));
    const auto fitted = [&] {
        const QRect client = display->clientArea(window);
        return std::abs(client.width() - expected.width()) <= tolerance
            && std::abs(client.height() - expected.height()) <= tolerance
            && workArea.contains(display->frame(window));
    };
    if (!QTest::qWaitFor(fitted, timeoutMs)) {
        QFAIL(qPrintable(
            u"client %1, frame %2, expected a client of %3x%4 inside %5"_s
                .arg(describe(display->clientArea(window)), describe(display->frame(window)))
                .arg(expected.width())
                .arg(expected.height())
                .arg(describe(workArea))));
    }
    const QRect client = display->clientArea(window);
    const QRect defined = definedPlace(definedControl(definition, control));
    const QRect shown(client.topLeft() + defined.topLeft() * scale, defined.size() * scale);
    QVERIFY2(workArea.contains(shown), qPrintable(control + u" at "_s + describe(shown)));
}

void tst_TwoMonitors::checkPicture(WindowId window, qreal ratio) const
{
    // Qt converts a window's edges to device pixels one by one, which may take a pixel off.
    const QSize expectedClient = definedClientSize(Form1Definition) * ratio;
    QTRY_VERIFY_WITH_TIMEOUT(
        (std::abs(display->clientArea(window).width() - expectedClient.width()) <= 1
         && std::abs(display->clientArea(window).height() - expectedClient.height()) <= 1),
        timeoutMs);
    const QRect picture = definedPlace(definedControl(Form1Definition, u"Image1"_s));
    const QRect area(picture.topLeft() * ratio, picture.size() * ratio);
    const QImage own = decodedPicture(assetsFolder + u"/opening-diagram.jpg"_s);
    const QImage twice = decodedPicture(assetsFolder + u"/opening-diagram@2x.jpg"_s);
    QVERIFY(!own.isNull() && !twice.isNull());
    // Its drawing at its own size or at twice it, pixel for pixel; in between, the drawing at
    // twice the size, reduced. A slow build may still show the area unpainted at the first
    // capture.
    const auto whyNotShown = [&](const QImage &shown) {
        if (ratio == 1 || ratio == 2)
            return firstDifference(shown, ratio == 1 ? own : twice);
        return whyNotFromTwiceTheSize(shown, own, twice);
    };
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (fault =
             whyNotShown(display->capture(window).copy(area).convertToFormat(QImage::Format_RGB32)))
            .isEmpty(),
        qPrintable(fault), timeoutMs);
}

QTEST_GUILESS_MAIN(tst_TwoMonitors)
#include "tst_twomonitors.moc"
