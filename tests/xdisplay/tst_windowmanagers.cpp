// The Results window under window managers that frame and unframe windows in their own ways: it
// reopens where it was left, never has a taskbar button of its own, and offers no maximise box,
// as its size is fixed to its table; however fast it is opened and closed, the focus comes back
// to the button.
#include "programondisplay.h"
#include "x11display.h"
#include "xserver.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;

} // namespace

class tst_WindowManagers : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void resultsReopensWhereItWasLeft_data();
    void resultsReopensWhereItWasLeft();
    void resultsNeverHasATaskbarButton_data();
    void resultsNeverHasATaskbarButton();
    void resultsOffersNoMaximizeBox();
    void focusComesBackAfterEveryClosing();

private:
    void addWindowManagerRows() const;
    // Starts the display with this window manager and the program on it, its main window active.
    void startUnder(const QString &windowManager);
    [[nodiscard]] WindowId openResults() const;
    [[nodiscard]] bool closeResults(WindowId results) const;

    std::optional<XServer> server;
    std::optional<X11Display> display;
    ProgramProcess program;
    WindowId mainWindow = 0;
};

void tst_WindowManagers::cleanup()
{
    program.kill();
    program.waitForFinished();
    display.reset();
    server.reset();
}

void tst_WindowManagers::addWindowManagerRows() const
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("openbox") << u"openbox"_s;
    // Unframes a window it no longer manages at its frame's place.
    QTest::newRow("metacity") << u"metacity"_s;
    QTest::newRow("marco, metacity's descendant") << u"marco"_s;
    // Has a taskbar of its own, where any window it is not told to skip gets a button.
    QTest::newRow("icewm") << u"icewm"_s;
}

void tst_WindowManagers::startUnder(const QString &windowManager)
{
    server.emplace();
    QVERIFY2(server->start(QSize(1280, 1024), windowManager), qPrintable(server->errorString()));
    display.emplace(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);

    program.setProcessEnvironment(display->environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = display->visibleWindow(u"Morvalen"_s)) != 0
                                 && display->activeWindow() == mainWindow,
                             timeoutMs);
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

void tst_WindowManagers::resultsReopensWhereItWasLeft_data()
{
    addWindowManagerRows();
}

void tst_WindowManagers::resultsReopensWhereItWasLeft()
{
    QFETCH(QString, windowManager);
    startUnder(windowManager);
    if (QTest::currentTestFailed())
        return;

    WindowId results = openResults();
    QVERIFY2(results, "Return opened no Results window");
    QRect left;
    // Settled once the window manager has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(!display->frame(results).isEmpty(), timeoutMs);
    QTest::qWait(200);
    left = display->clientArea(results);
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
    addWindowManagerRows();
}

void tst_WindowManagers::resultsNeverHasATaskbarButton()
{
    QFETCH(QString, windowManager);
    startUnder(windowManager);
    if (QTest::currentTestFailed())
        return;

    for (int showing = 1; showing <= 2; ++showing) {
        const WindowId results = openResults();
        QVERIFY2(results, "Return opened no Results window");
        const QStringList states = display->states(results);
        QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), qPrintable(states.join(u' ')));
        QVERIFY2(states.contains(u"_NET_WM_STATE_SKIP_PAGER"_s), qPrintable(states.join(u' ')));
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

// Opened with Return and closed with Alt+F4, 400 times, each as soon as the window manager has
// made the other window active: Return opens the Results window again only where the button has
// the focus once more.
void tst_WindowManagers::focusComesBackAfterEveryClosing()
{
    startUnder(u"openbox"_s);
    if (QTest::currentTestFailed())
        return;
    for (int cycle = 1; cycle <= 400; ++cycle) {
        display->pressKeys({u"Return"_s});
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const WindowId active = display->activeWindow();
                         return active != 0 && active != mainWindow;
                     },
                     timeoutMs),
                 qPrintable(u"Return opened no Results window at cycle %1"_s.arg(cycle)));
        display->pressKeys({u"alt+F4"_s});
        QVERIFY2(QTest::qWaitFor([&] { return display->activeWindow() == mainWindow; }, timeoutMs),
                 qPrintable(u"the main window was not active again at cycle %1"_s.arg(cycle)));
    }
}

QTEST_GUILESS_MAIN(tst_WindowManagers)
#include "tst_windowmanagers.moc"
