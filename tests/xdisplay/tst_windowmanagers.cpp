// The Results window under window managers that frame, place and unframe windows in their own
// ways: it opens over the main window, wholly on the screen, at its table's size to the pixel at
// any scale, reopens where it was left, never has a taskbar button of its own, offers no maximise
// box, as its size is fixed to its table, and comes back to whoever turns to the main window it
// holds up; however fast it is opened and closed, and however far behind the window manager
// falls meanwhile, the focus comes back to the button. A main window made larger than its layout
// shows its face colour beyond it.
#include "panel.h"
#include "programondisplay.h"
#include "windowdefinitions.h"
#include "x11display.h"
#include "xserver.h"
#include "xsettings.h"

#include <QColor>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;

// The Results window's client area at this scale, as the program asks for it.
QSize resultsClientSize(qreal ratio)
{
    const QSize designed = definedClientSize(Form2Definition);
    return {qRound(designed.width() * ratio), qRound(designed.height() * ratio)};
}

QString describe(const QRect &rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class tst_WindowManagers : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();
    void resultsOpensOverTheMainWindow_data();
    void resultsOpensOverTheMainWindow();
    void bothWindowsOpenCentredToThePixel_data();
    void bothWindowsOpenCentredToThePixel();
    void resultsFollowsANewDensityWhileOpen_data();
    void resultsFollowsANewDensityWhileOpen();
    void mainWindowFollowsANewDensity_data();
    void mainWindowFollowsANewDensity();
    void resultsReopensWhereItWasLeft_data();
    void resultsReopensWhereItWasLeft();
    void resultsNeverHasATaskbarButton_data();
    void resultsNeverHasATaskbarButton();
    void resultsOffersNoMaximizeBox();
    void minimizedResultsComesBackWhenTheMainWindowIsTurnedTo_data();
    void minimizedResultsComesBackWhenTheMainWindowIsTurnedTo();
    void mainWindowLargerThanItsLayoutShowsItsFace_data();
    void mainWindowLargerThanItsLayoutShowsItsFace();
    void focusComesBackAfterEveryClosing_data();
    void focusComesBackAfterEveryClosing();

private:
    // Each window manager at 100 % (the tiling one where asked for), and those that are given a
    // row of their own at other scales.
    void addWindowManagerRows(bool withTilingWindowManager,
                              const QList<std::pair<QString, qreal>> &scaled = {}) const;
    // Starts the program, its main window shown, on a display with this window manager at this
    // scale, with a panel along the foot of the screen where it is given a thickness, and a
    // desktop settings manager that tells the program the scale where asked. The display is kept
    // for the rows after it with the same window manager.
    void startUnder(const QString &windowManager, qreal ratio = 1, int bottomPanel = 0,
                    bool withSettingsManager = false);
    [[nodiscard]] WindowId openResults() const;
    [[nodiscard]] bool closeResults(WindowId results) const;

    std::optional<XServer> server;
    std::optional<X11Display> display;
    std::optional<Panel> panel;
    std::optional<XSettings> settings;
    QString serverWindowManager;
    ProgramProcess program;
    WindowId mainWindow = 0;
};

void tst_WindowManagers::cleanup()
{
    program.kill();
    program.waitForFinished();
    panel.reset();
    settings.reset();
    // The next row starts on a display as it found it, or on a display of its own.
    if (display
        && !QTest::qWaitFor([&] { return display->visibleWindow(u"Morvalen"_s) == 0; }, timeoutMs))
        cleanupTestCase();
}

void tst_WindowManagers::cleanupTestCase()
{
    display.reset();
    server.reset();
    serverWindowManager.clear();
}

void tst_WindowManagers::addWindowManagerRows(bool withTilingWindowManager,
                                              const QList<std::pair<QString, qreal>> &scaled) const
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<qreal>("ratio");
    // clang-format off
    QTest::newRow("openbox") << u"openbox"_s << 1.0;
    // Unframes a window it no longer manages at its frame's place.
    QTest::newRow("metacity") << u"metacity"_s << 1.0;
    QTest::newRow("marco, metacity's descendant") << u"marco"_s << 1.0;
    // Has a taskbar of its own, where any window it is not told to skip gets a button.
    QTest::newRow("icewm") << u"icewm"_s << 1.0;
    QTest::newRow("xfwm4") << u"xfwm4"_s << 1.0;
    // Frames a window only as it maps it.
    QTest::newRow("fluxbox") << u"fluxbox"_s << 1.0;
    // Has a tray of its own, with a task list.
    QTest::newRow("jwm") << u"jwm"_s << 1.0;
    // Tells a window's frame only once it has framed it, in a window of 1x1 until then.
    QTest::newRow("kwin") << u"kwin_x11"_s << 1.0;
    // clang-format on
    // Tiles the main window, and floats the Results window over it where it sees fit.
    if (withTilingWindowManager)
        QTest::newRow("i3") << u"i3"_s << 1.0;
    for (const auto &[windowManager, ratio] : scaled)
        QTest::addRow("%s at %g %%", qPrintable(windowManager), ratio * 100)
            << windowManager << ratio;
}

void tst_WindowManagers::startUnder(const QString &windowManager, qreal ratio, int bottomPanel,
                                    bool withSettingsManager)
{
    if (serverWindowManager != windowManager) {
        cleanupTestCase();
        server.emplace();
        QVERIFY2(server->start(QSize(1280, 1024), windowManager),
                 qPrintable(server->errorString()));
        display.emplace(server->displayName());
        QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
        serverWindowManager = windowManager;
    }
    if (bottomPanel > 0) {
        panel.emplace();
        QVERIFY(panel->open(server->displayName(), Panel::Bottom, bottomPanel));
        QTRY_COMPARE_WITH_TIMEOUT(display->workArea(), QRect(0, 0, 1280, 1024 - bottomPanel),
                                  timeoutMs);
    }
    display->setResources(u"Xft.dpi: %1\n"_s.arg(qRound(96 * ratio)));
    if (withSettingsManager) {
        settings.emplace();
        QVERIFY(settings->start(server->displayName(), qRound(96 * ratio)));
    }

    program.setProcessEnvironment(display->environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // fluxbox does not always make the window of a program started without a launcher active:
    // the tests make it active as they turn to it.
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = display->visibleWindow(u"Morvalen"_s)) != 0, timeoutMs);
}

WindowId tst_WindowManagers::openResults() const
{
    // The focus is on the button whenever the main window is active.
    if (!typeInto(*display, mainWindow, u"Return"_s, timeoutMs))
        return 0;
    WindowId results = 0;
    const bool opened = QTest::qWaitFor(
        [&] {
            results = display->visibleWindow(u"Results"_s);
            return results && display->activeWindow() == results;
        },
        timeoutMs);
    return opened ? results : 0;
}

bool tst_WindowManagers::closeResults(WindowId results) const
{
    display->requestClose(results);
    return QTest::qWaitFor(
        [&] {
            return display->visibleWindow(u"Results"_s) == 0
                && display->activeWindow() == mainWindow;
        },
        timeoutMs);
}

void tst_WindowManagers::resultsOpensOverTheMainWindow_data()
{
    addWindowManagerRows(true, {{u"jwm"_s, 1.5}, {u"jwm"_s, 2.0}});
}

void tst_WindowManagers::resultsOpensOverTheMainWindow()
{
    QFETCH(QString, windowManager);
    QFETCH(qreal, ratio);
    startUnder(windowManager, ratio);
    if (QTest::currentTestFailed())
        return;

    const WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QTRY_VERIFY_WITH_TIMEOUT(!display->frame(results).isEmpty(), timeoutMs);
    QTest::qWait(200);
    const QRect frame = display->frame(results);
    const QRect owner = display->clientArea(mainWindow);
    // Its title bar and close box on the screen, and its middle over the main window's.
    QVERIFY2(QRect(0, 0, 1280, 1024).contains(frame), qPrintable(describe(frame)));
    const QPoint offCentre = display->clientArea(results).center() - owner.center();
    QVERIFY2(std::abs(offCentre.x()) <= frame.width() / 8
                 && std::abs(offCentre.y()) <= frame.height() / 8,
             qPrintable(describe(frame) + u" over "_s + describe(owner)));
}

void tst_WindowManagers::bothWindowsOpenCentredToThePixel_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("bottomPanel");
    // Tells a window's frame only once it has framed it, and puts the client in a window of 1x1
    // until then.
    QTest::newRow("kwin") << u"kwin_x11"_s << 1.0 << 0;
    QTest::newRow("kwin, with a panel along the foot") << u"kwin_x11"_s << 1.0 << 44;
    QTest::newRow("kwin at 150 %") << u"kwin_x11"_s << 1.5 << 0;
    QTest::newRow("kwin at 200 %, with a panel along the foot") << u"kwin_x11"_s << 2.0 << 88;
    QTest::newRow("openbox") << u"openbox"_s << 1.0 << 0;
    // Scaled down to fit, the main window fills the work area but for a pixel or two, which
    // device-independent pixels at these ratios cannot split evenly.
    QTest::newRow("metacity at 150 %") << u"metacity"_s << 1.5 << 0;
    QTest::newRow("metacity at 200 %, with a panel along the foot") << u"metacity"_s << 2.0 << 66;
    QTest::newRow("xfwm4 at 150 %, with a panel along the foot") << u"xfwm4"_s << 1.5 << 66;
    QTest::newRow("xfwm4 at 200 %") << u"xfwm4"_s << 2.0 << 0;
    QTest::newRow("marco at 150 %, with a panel along the foot") << u"marco"_s << 1.5 << 66;
    QTest::newRow("marco at 200 %") << u"marco"_s << 2.0 << 0;
}

// The main window centred in the work area, and Results over the main window, frames included,
// to the device pixel at any scale.
void tst_WindowManagers::bothWindowsOpenCentredToThePixel()
{
    QFETCH(QString, windowManager);
    QFETCH(qreal, ratio);
    QFETCH(int, bottomPanel);
    startUnder(windowManager, ratio, bottomPanel);
    if (QTest::currentTestFailed())
        return;
    // kwin publishes a work area only once a panel takes a strip of the screen.
    const QRect workArea = bottomPanel > 0 ? display->workArea() : QRect(0, 0, 1280, 1024);
    const auto centredOn = [&](WindowId window, const QRect &area) {
        const QRect frame = display->frame(window);
        return frame.topLeft() == centredPlace(frame.size(), area);
    };
    const auto where = [&](WindowId window, const QRect &area) {
        return qPrintable(describe(display->frame(window)) + u" on "_s + describe(area));
    };
    QTRY_VERIFY_WITH_TIMEOUT(display->frameExtents(mainWindow), timeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(centredOn(mainWindow, workArea), where(mainWindow, workArea),
                              timeoutMs);
    // And stays there.
    QTest::qWait(200);
    QVERIFY2(centredOn(mainWindow, workArea), where(mainWindow, workArea));

    const QRect mainFrame = display->frame(mainWindow);
    const WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QTRY_VERIFY_WITH_TIMEOUT(display->frameExtents(results), timeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(centredOn(results, mainFrame), where(results, mainFrame), timeoutMs);
    QTest::qWait(200);
    QVERIFY2(centredOn(results, mainFrame), where(results, mainFrame));
}

void tst_WindowManagers::resultsFollowsANewDensityWhileOpen_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("openbox") << u"openbox"_s;
    QTest::newRow("kwin") << u"kwin_x11"_s;
    // Takes Qt's resize step as Qt writes it, before the program makes it exact.
    QTest::newRow("icewm") << u"icewm"_s;
}

// The desktop's dots per inch changed while Results is open, and changed back: its size in
// device-independent pixels is the same at both, and Qt alone would keep its device pixels.
void tst_WindowManagers::resultsFollowsANewDensityWhileOpen()
{
    QFETCH(QString, windowManager);
    startUnder(windowManager, 1, 0, true);
    if (QTest::currentTestFailed())
        return;
    const WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(), resultsClientSize(1), timeoutMs);
    for (const int dotsPerInch : {144, 96}) {
        QVERIFY(settings->setDotsPerInch(dotsPerInch));
        QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(),
                                  resultsClientSize(dotsPerInch / 96.0), timeoutMs);
    }
}

void tst_WindowManagers::mainWindowFollowsANewDensity_data()
{
    addWindowManagerRows(false);
}

// The desktop's dots per inch changed while the program runs, and changed back: the main window
// is fitted as if it had opened at each, the size it has when started there.
void tst_WindowManagers::mainWindowFollowsANewDensity()
{
    QFETCH(QString, windowManager);
    QMap<int, QSize> openedAt;
    for (const int dotsPerInch : {144, 96}) {
        startUnder(windowManager, dotsPerInch / 96.0, 0, true);
        if (QTest::currentTestFailed())
            return;
        // Settled once the window manager has framed it.
        QTRY_VERIFY_WITH_TIMEOUT(!display->frame(mainWindow).isEmpty(), timeoutMs);
        QTest::qWait(300);
        openedAt[dotsPerInch] = display->clientArea(mainWindow).size();
        cleanup();
    }
    QVERIFY(openedAt[144] != openedAt[96]);
    startUnder(windowManager, 1, 0, true);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(mainWindow).size(), openedAt[96], timeoutMs);
    for (const int dotsPerInch : {144, 96, 144}) {
        QVERIFY(settings->setDotsPerInch(dotsPerInch));
        QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(mainWindow).size(), openedAt[dotsPerInch],
                                  timeoutMs);
    }
}

void tst_WindowManagers::resultsReopensWhereItWasLeft_data()
{
    // Where the window manager takes Qt's size hints in device pixels at face value.
    addWindowManagerRows(false, {{u"metacity"_s, 1.5}, {u"marco"_s, 1.5}});
}

void tst_WindowManagers::resultsReopensWhereItWasLeft()
{
    QFETCH(QString, windowManager);
    QFETCH(qreal, ratio);
    startUnder(windowManager, ratio);
    if (QTest::currentTestFailed())
        return;

    WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    // Settled once the window manager has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(!display->frame(results).isEmpty(), timeoutMs);
    QTest::qWait(200);
    QCOMPARE(display->clientArea(results).size(), resultsClientSize(ratio));
    // Dragged by its title bar, as a person leaves it, to a place that is not a whole number of
    // pixels at this scale.
    const QRect frame = display->frame(results);
    const QPoint titleBar(frame.center().x(),
                          (frame.top() + display->clientArea(results).top()) / 2);
    display->drag(titleBar, titleBar + QPoint(37, 23));
    // Moved as far as the window manager takes the drag: fluxbox measures it from the first
    // motion after the press, not from the press.
    QTRY_VERIFY2_WITH_TIMEOUT(display->frame(results).topLeft() != frame.topLeft(),
                              qPrintable(describe(frame)), timeoutMs);
    QTest::qWait(200);
    const QRect left = display->clientArea(results);
    for (int reopening = 1; reopening <= 3; ++reopening) {
        QVERIFY2(closeResults(results), "the Results window did not close");
        results = openResults();
        QVERIFY2(results, "Return opened no Results window again");
        QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results), left, timeoutMs);
        // And stays there.
        QTest::qWait(200);
        QCOMPARE(display->clientArea(results), left);
    }
}

void tst_WindowManagers::resultsNeverHasATaskbarButton_data()
{
    addWindowManagerRows(true);
}

void tst_WindowManagers::resultsNeverHasATaskbarButton()
{
    QFETCH(QString, windowManager);
    QFETCH(qreal, ratio);
    startUnder(windowManager, ratio);
    if (QTest::currentTestFailed())
        return;

    for (int showing = 1; showing <= 2; ++showing) {
        const WindowId results = openResults();
        QVERIFY2(results, "Return opened no Results window");
        const QStringList states = display->states(results);
        QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), qPrintable(states.join(u' ')));
        QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s), qPrintable(states.join(u' ')));
        // Held over the main window, and modal where the window manager keeps that state: jwm
        // writes back only the states it knows, and modal is not one of them.
        QCOMPARE(display->transientFor(results), mainWindow);
        if (windowManager != u"jwm"_s)
            QVERIFY2(states.contains(u"_NET_WM_STATE_MODAL"_s), qPrintable(states.join(u' ')));
        QVERIFY2(closeResults(results), "the Results window did not close");
    }
    // The main window keeps the program's one button.
    QVERIFY(!display->states(mainWindow).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
}

void tst_WindowManagers::resultsOffersNoMaximizeBox()
{
    startUnder(u"openbox"_s);
    if (QTest::currentTestFailed())
        return;
    const WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QVERIFY(!display->offersMaximizeBox(results));
    // The main window, which can be resized, keeps its box.
    QVERIFY(display->offersMaximizeBox(mainWindow));
}

enum class TurnTo { Click, TaskbarButton, ReturnKey, Restore };

void tst_WindowManagers::minimizedResultsComesBackWhenTheMainWindowIsTurnedTo_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<TurnTo>("turnTo");
    // icewm gives the main window the focus once Results is minimised, and a taskbar button.
    QTest::newRow("icewm, a click on the main window") << u"icewm"_s << TurnTo::Click;
    QTest::newRow("icewm, its taskbar button pressed twice") << u"icewm"_s << TurnTo::TaskbarButton;
    QTest::newRow("icewm, Return in the main window") << u"icewm"_s << TurnTo::ReturnKey;
    // openbox minimises and restores the main window together with the modal window it holds
    // up: a person can only restore it, from a window list.
    QTest::newRow("openbox, the main window restored") << u"openbox"_s << TurnTo::Restore;
}

void tst_WindowManagers::minimizedResultsComesBackWhenTheMainWindowIsTurnedTo()
{
    QFETCH(QString, windowManager);
    QFETCH(TurnTo, turnTo);
    startUnder(windowManager);
    if (QTest::currentTestFailed())
        return;
    const WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QTRY_VERIFY_WITH_TIMEOUT(!display->frame(results).isEmpty(), timeoutMs);

    display->minimize(results);
    QTRY_VERIFY_WITH_TIMEOUT(display->visibleWindow(u"Results"_s) == 0, timeoutMs);
    switch (turnTo) {
    case TurnTo::Click:
        display->click(mainWindow, QPoint(100, 300));
        break;
    case TurnTo::TaskbarButton:
        // Pressed on the active main window it minimises it, pressed again it restores it.
        display->minimize(mainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(display->visibleWindow(u"Morvalen"_s) == 0, timeoutMs);
        display->activate(mainWindow);
        break;
    case TurnTo::Restore:
        QTRY_VERIFY_WITH_TIMEOUT(display->visibleWindow(u"Morvalen"_s) == 0, timeoutMs);
        display->activate(mainWindow);
        break;
    case TurnTo::ReturnKey:
        QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
        display->pressKeys({u"Return"_s});
        break;
    }
    // In front again, restored, and the one that takes the keys.
    QTRY_VERIFY_WITH_TIMEOUT(display->visibleWindow(u"Results"_s) == results
                                 && display->activeWindow() == results,
                             timeoutMs);
    QVERIFY(!display->states(results).contains(u"_NET_WM_STATE_HIDDEN"_s));
}

enum class Enlarged { ByItsTile, Maximized };

void tst_WindowManagers::mainWindowLargerThanItsLayoutShowsItsFace_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<Enlarged>("enlarged");
    QTest::newRow("i3, the screen its tile") << u"i3"_s << Enlarged::ByItsTile;
    QTest::newRow("openbox, maximised") << u"openbox"_s << Enlarged::Maximized;
}

void tst_WindowManagers::mainWindowLargerThanItsLayoutShowsItsFace()
{
    QFETCH(QString, windowManager);
    QFETCH(Enlarged, enlarged);
    startUnder(windowManager);
    if (QTest::currentTestFailed())
        return;
    if (enlarged == Enlarged::Maximized)
        display->maximize(mainWindow);
    // Well beyond the layout at its size on this screen, the designed size.
    const QSize beyond = definedClientSize(Form1Definition) * 1.1;
    QTRY_VERIFY_WITH_TIMEOUT(display->clientArea(mainWindow).width() > beyond.width() + 10
                                 && display->clientArea(mainWindow).height() > beyond.height() + 10,
                             timeoutMs);
    QTest::qWait(500);
    const QImage window = display->capture(mainWindow).convertToFormat(QImage::Format_RGB32);
    // The top-left corner, beside the centred title, is the face.
    const QRgb face = window.pixel(1, 1);
    QVERIFY2(face != qRgb(0, 0, 0), "the window's face is black");
    const QList<QRect> outside{
        QRect(QPoint(beyond.width(), 0), QPoint(window.width() - 1, window.height() - 1)),
        QRect(QPoint(0, beyond.height()), QPoint(window.width() - 1, window.height() - 1))};
    for (const QRect &area : outside) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                QVERIFY2(window.pixel(x, y) == face,
                         qPrintable(u"%1 at %2,%3 beside the face %4"_s
                                        .arg(QColor(window.pixel(x, y)).name())
                                        .arg(x)
                                        .arg(y)
                                        .arg(QColor(face).name())));
            }
        }
    }
}

// How the Results window is closed before Return opens it again.
enum class Closing {
    // With Alt+F4 once the window manager has made it active, and Return pressed once the window
    // manager has made the main window active again.
    AltF4,
    // By a request to close it, and Return pressed, while the window manager is stopped, as a
    // busy one falls behind: it takes in that the program hid the window only after the program
    // was asked to show it again, at once or after a while more. The main window is given the
    // keys, as the window manager would have given them.
    WindowManagerBehind,
};

void tst_WindowManagers::focusComesBackAfterEveryClosing_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<int>("cycles");
    // How long the window manager stays stopped after Return.
    QTest::addColumn<int>("behindMs");
    QTest::newRow("openbox, Alt+F4") << u"openbox"_s << Closing::AltF4 << 400 << 0;
    // Drops a window shown again before it has let go of it.
    QTest::newRow("icewm, the window manager behind")
        << u"icewm"_s << Closing::WindowManagerBehind << 20 << 0;
    QTest::newRow("icewm, the window manager 2 s behind")
        << u"icewm"_s << Closing::WindowManagerBehind << 3 << 2000;
    QTest::newRow("icewm, the window manager 5 s behind")
        << u"icewm"_s << Closing::WindowManagerBehind << 2 << 5000;
}

// Opened with Return and closed, again and again: Return opens the Results window again only
// where the button has the focus once more.
void tst_WindowManagers::focusComesBackAfterEveryClosing()
{
    QFETCH(QString, windowManager);
    QFETCH(Closing, closing);
    QFETCH(int, cycles);
    QFETCH(int, behindMs);
    startUnder(windowManager);
    if (QTest::currentTestFailed())
        return;
    const auto resume = qScopeGuard([this] { server->pauseWindowManager(false); });
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        display->pressKeys({u"Return"_s});
        // Caught up with the closing once the program has been asked to show Results again.
        if (closing == Closing::WindowManagerBehind) {
            // Stopped for that long, as a loaded machine leaves it.
            if (cycle > 1)
                QTest::qWait(behindMs);
            QVERIFY(server->pauseWindowManager(false));
        }
        // A window manager that was behind may still tell of the Results window it made active
        // before it stopped: the window is shown too.
        WindowId results = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         results = display->activeWindow();
                         return results != 0 && results != mainWindow
                             && display->visibleWindow(u"Results"_s) == results;
                     },
                     timeoutMs),
                 qPrintable(u"Return opened no Results window at cycle %1"_s.arg(cycle)));
        if (closing == Closing::AltF4) {
            display->pressKeys({u"alt+F4"_s});
            QVERIFY2(
                QTest::qWaitFor([&] { return display->activeWindow() == mainWindow; }, timeoutMs),
                qPrintable(u"the main window was not active again at cycle %1"_s.arg(cycle)));
        } else {
            QVERIFY(server->pauseWindowManager(true));
            display->sendCloseRequest(results);
            QVERIFY2(QTest::qWaitFor([&] { return display->visibleWindow(u"Results"_s) == 0; },
                                     timeoutMs),
                     qPrintable(u"the Results window did not close at cycle %1"_s.arg(cycle)));
            display->giveFocus(mainWindow);
        }
    }
}

QTEST_GUILESS_MAIN(tst_WindowManagers)
#include "tst_windowmanagers.moc"
