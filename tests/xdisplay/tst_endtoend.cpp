// The built program, driven as a person would drive it: on a private X server of its own under a
// window manager, seen through the windows the window manager lists and the pixels they show.
#include "imagecomparison.h"
#include "programondisplay.h"
#include "screenreader.h"
#include "textsonscreen.h"
#include "windowdefinitions.h"
#include "x11display.h"
#include "xserver.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;

const char nothingOpened[] = "Return on the button opened no Results window";
const char notClosed[] =
    "Alt+F4 did not close the Results window and give the main window back the focus";

} // namespace

class tst_EndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowOpensAloneCentredInTheWorkArea();
    void bothWindowsCarryTheApplicationIcon();
    void resultsWindowIsModalOverTheMainWindow();
    void resultsWindowReopensWhereItWasMoved();
    void typingIntoTheFieldsChangesNoResult();
    void selectorKeysAsTyped_data();
    void selectorKeysAsTyped();
    void fieldsAreLabelledForScreenReaders_data();
    void fieldsAreLabelledForScreenReaders();
    void closingTheHeldUpMainWindowBringsTheResultsForward();
    void resultsMinimisedBeforeTheProgramSawItShownStaysMinimised();
    void closingTheMainWindowEndsTheProgram_data();
    void closingTheMainWindowEndsTheProgram();
    void followsTheDesktopsDarkScheme();

private:
    QList<WindowId> resultsWindows() const;
    // Windows that have a taskbar entry: those that no other window owns.
    QList<WindowId> taskbarWindows() const;
    QPoint centredOverMainWindow(WindowId window) const;
    QImage look(const TControlDefinition &control) const;
    QImage settledCapture(WindowId window) const;
    [[nodiscard]] bool pressKeyForFocus(const QString &key,
                                        const TControlDefinition &control) const;
    [[nodiscard]] WindowId pressReturnForResults() const;
    [[nodiscard]] bool closeWithAltF4(WindowId results) const;
    // The main window as the screen reader finds it; not valid when it finds none in time.
    AccessibleObject mainWindowAsRead() const;

    XServer server;
    QProcess program;
    QTemporaryDir runtimeDirectory;
    std::optional<X11Display> display;
    ScreenReaderSession screenReader;
    // A runtime folder and the screen reader's session bus, as a desktop gives its programs.
    QProcessEnvironment desktopSession;
    WindowId mainWindow = 0;
};

void tst_EndToEnd::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    display.emplace(server.displayName());
    // xdotool types a letter the keyboard lacks by lending it a key for a moment, and every
    // lending makes the window manager re-read the whole keyboard, which is slow. With these
    // layouts only the Japanese letters typed below need one.
    display->setKeyboardLayouts({u"us"_s, u"ru"_s, u"ara"_s});
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);

    // A desktop session: a runtime folder, and a session bus with a screen reader listening.
    QVERIFY(runtimeDirectory.isValid());
    desktopSession = display->environment();
    desktopSession.insert(u"XDG_RUNTIME_DIR"_s, runtimeDirectory.path());
    QVERIFY2(screenReader.start(desktopSession), qPrintable(screenReader.errorString()));
    desktopSession.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, screenReader.sessionBusAddress());
}

void tst_EndToEnd::init()
{
    // Off every window, so that no control is drawn hovered.
    display->movePointer(QPoint(0, 0));

    program.setProcessEnvironment(desktopSession);
    // Whatever the program reports shows in the test's log.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QTRY_COMPARE_WITH_TIMEOUT(display->clientWindows().size(), 1, timeoutMs);
    mainWindow = display->clientWindows().constFirst();
    // Keys go to the active window.
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
}

void tst_EndToEnd::cleanup()
{
    program.kill();
    program.waitForFinished();
    // The next program must not find this one's windows still listed.
    QTRY_VERIFY_WITH_TIMEOUT(display->clientWindows().isEmpty(), timeoutMs);
}

void tst_EndToEnd::mainWindowOpensAloneCentredInTheWorkArea()
{
    QCOMPARE(display->title(mainWindow), Form1Definition.Caption);
    // The one window shown at start-up, with the program's one taskbar entry.
    QCOMPARE(display->clientWindows(), QList<WindowId>{mainWindow});
    QCOMPARE(display->transientFor(mainWindow), WindowId(0));

    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(mainWindow).size(),
                              definedClientSize(Form1Definition), timeoutMs);
    const QRect workArea = display->workArea();
    QVERIFY(!workArea.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(display->frame(mainWindow).topLeft(),
                              centredPlace(display->frame(mainWindow).size(), workArea), timeoutMs);
}

// At every size a desktop asks for, from the title bar's to the window switcher's largest.
void tst_EndToEnd::bothWindowsCarryTheApplicationIcon()
{
    const QList<QImage> icons = display->icons(mainWindow);
    QList<int> sides;
    for (const QImage &icon : icons) {
        sides.append(icon.width());
        const QString drawn = u"%1/morvalen-%2.png"_s.arg(MORVALEN_ICONS_DIR).arg(icon.width());
        // Within 1 a channel: the way through premultiplied pixels changes the colour of a
        // nearly transparent edge pixel, not what it shows.
        const QString difference = firstDifference(icon, QImage(drawn), 1);
        QVERIFY2(difference.isEmpty(), qPrintable(drawn + u": "_s + difference));
    }
    std::ranges::sort(sides);
    QCOMPARE(sides, (QList<int>{16, 32, 48, 64, 128, 256}));

    const WindowId results = pressReturnForResults();
    QVERIFY2(results, nothingOpened);
    QCOMPARE(display->icons(results), icons);
}

void tst_EndToEnd::resultsWindowIsModalOverTheMainWindow()
{
    const WindowId results = pressReturnForResults();
    QVERIFY2(results, nothingOpened);
    QCOMPARE(display->transientFor(results), mainWindow);
    QCOMPARE(taskbarWindows(), QList<WindowId>{mainWindow});
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(),
                              definedClientSize(Form2Definition), timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(display->frame(results).topLeft(), centredOverMainWindow(results),
                              timeoutMs);
    const QRect place = display->frame(results);
    const QImage content = settledCapture(results);
    QVERIFY(!content.isNull());

    // While it is open, the main window takes no input. Had the click on the last field or the
    // keys reached it, the focus would have left the button, and the Return below would open
    // nothing. The keys go to whichever window the window manager gave the keyboard.
    const QList<TControlDefinition> tabOrder = definedTabOrder(Form1Definition);
    const QRect lastField = definedPlace(tabOrder.constLast());
    const QPoint belowResults(lastField.left() + 10, lastField.bottom() - 3);
    QVERIFY(!place.contains(display->clientArea(mainWindow).topLeft() + belowResults));
    display->click(mainWindow, definedPlace(tabOrder.constFirst()).center());
    display->click(mainWindow, belowResults);
    display->pressKeys({u"Return"_s, u"space"_s, u"Escape"_s, u"shift+Tab"_s});
    QCOMPARE(resultsWindows(), QList<WindowId>{results});
    QCOMPARE(display->frame(results), place);
    QCOMPARE(display->capture(results), content);

    QVERIFY2(closeWithAltF4(results), notClosed);
    const WindowId reopened = pressReturnForResults();
    QVERIFY2(reopened, nothingOpened);
    // The same X window, and with it whatever the user or the window manager set on it.
    QCOMPARE(reopened, results);
    QTRY_COMPARE_WITH_TIMEOUT(display->frame(reopened), place, timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(display->capture(reopened), content, timeoutMs);
}

void tst_EndToEnd::resultsWindowReopensWhereItWasMoved()
{
    const WindowId results = pressReturnForResults();
    QVERIFY2(results, nothingOpened);
    // Placed by the program before the user moves it.
    QTRY_COMPARE_WITH_TIMEOUT(display->frame(results).topLeft(), centredOverMainWindow(results),
                              timeoutMs);
    const QRect centred = display->frame(results);

    display->moveWindow(results, centred.topLeft() - QPoint(200, 150));
    QTRY_VERIFY_WITH_TIMEOUT(display->frame(results) != centred, timeoutMs);
    const QRect moved = display->frame(results);
    QVERIFY2(closeWithAltF4(results), notClosed);

    const WindowId reopened = pressReturnForResults();
    QVERIFY2(reopened, nothingOpened);
    QTRY_COMPARE_WITH_TIMEOUT(display->frame(reopened), moved, timeoutMs);
}

void tst_EndToEnd::typingIntoTheFieldsChangesNoResult()
{
    const QImage untouched = settledCapture(mainWindow);
    QVERIFY(!untouched.isNull());
    const WindowId firstShowing = pressReturnForResults();
    QVERIFY2(firstShowing, nothingOpened);
    const QImage firstResults = settledCapture(firstShowing);
    QVERIFY(!firstResults.isNull());
    QVERIFY2(closeWithAltF4(firstShowing), notClosed);
    // Repainted where the Results window was, and unchanged, with the focus on the button.
    QTRY_COMPARE_WITH_TIMEOUT(display->capture(mainWindow), untouched, timeoutMs);

    const QString longText = u"Width 36 1/2\" x Height 48\" & <more> "_s.repeated(54);
    // Clear the field, bring the long text back, and end up after it.
    const QStringList editingKeys{u"ctrl+a"_s, u"BackSpace"_s, u"Delete"_s, u"ctrl+z"_s,
                                  u"End"_s,    u"Escape"_s,    u"Return"_s};
    // The program needs a moment to read the keyboard each time xdotool lends a key to a letter.
    const QString nonLatinText = u"Ширина 寸法 مقاس"_s;
    constexpr int millisecondsPerLentKey = 30;

    // The button first: it has the focus when the main window opens.
    const QList<TControlDefinition> tabOrder = definedTabOrder(Form1Definition);
    const QList<TControlDefinition> fields = tabOrder.mid(1);
    for (const TControlDefinition &field : fields) {
        QVERIFY2(pressKeyForFocus(u"Tab"_s, field), qPrintable(field.Name));
        display->type(longText);
        display->pressKeys(editingKeys);
        display->type(nonLatinText, millisecondsPerLentKey);
    }
    // Back from the last field to the button.
    const QList<TControlDefinition> backwards(tabOrder.crbegin() + 1, tabOrder.crend());
    for (const TControlDefinition &control : backwards)
        QVERIFY2(pressKeyForFocus(u"shift+Tab"_s, control), qPrintable(control.Name));
    // What was typed stayed in the fields.
    const QImage typedInto = display->capture(mainWindow);
    for (const TControlDefinition &field : fields) {
        const QRect place = definedPlace(field);
        QVERIFY2(typedInto.copy(place) != untouched.copy(place), qPrintable(field.Name));
    }

    const WindowId results = pressReturnForResults();
    QVERIFY2(results, nothingOpened);
    QTRY_COMPARE_WITH_TIMEOUT(display->capture(results), firstResults, timeoutMs);
    QCOMPARE(program.state(), QProcess::Running);
}

void tst_EndToEnd::selectorKeysAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("thenKeys");
    QTest::addColumn<QString>("text");
    QTest::newRow("typing completes an item") << "rou" << QStringList() << "rough Opening";
    QTest::newRow("Backspace leaves what was typed")
        << "rou" << QStringList{u"BackSpace"_s} << "rou";
    QTest::newRow("Backspace again deletes the letter before the caret")
        << "cas" << QStringList{u"BackSpace"_s, u"BackSpace"_s} << "ca";
    QTest::newRow("Delete leaves what was typed") << "ro" << QStringList{u"Delete"_s} << "ro";
}

// Typed through the X server into the selector, and read back as a screen reader reads it.
void tst_EndToEnd::selectorKeysAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, thenKeys);
    QFETCH(QString, text);

    const AccessibleObject window = mainWindowAsRead();
    QVERIFY2(window.isValid(), "no main window reached the screen reader");
    const QList<AccessibleObject> selectors =
        screenReader.descendants(window, AccessibleRole::ComboBox);
    QCOMPARE(selectors.size(), 1);
    QCOMPARE(screenReader.name(selectors.constFirst()), u"Rough Opening"_s);

    QVERIFY2(pressKeyForFocus(u"Tab"_s, definedControl(Form1Definition, u"ComboBox1"_s)),
             "Tab did not reach the selector");
    display->type(typed);
    display->pressKeys(thenKeys);
    QTRY_COMPARE_WITH_TIMEOUT(screenReader.name(selectors.constFirst()), text, timeoutMs);
}

void tst_EndToEnd::fieldsAreLabelledForScreenReaders_data()
{
    QTest::addColumn<AccessibleRole>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // A selector is named by its text, an entry by the name the program gives it.
    QTest::newRow("selector") << AccessibleRole::ComboBox << u"Rough Opening"_s
                              << u"Calculate Using Known"_s;
    for (const QString &label :
         {u"Width (in inches)*"_s, u"Shim Space (in inches)*"_s, u"Sealant Gap (in inches) *"_s,
          u"Height (in inches)*"_s, u"Casing Size *"_s})
        QTest::newRow(qPrintable(label)) << AccessibleRole::Text << label << label;
}

void tst_EndToEnd::fieldsAreLabelledForScreenReaders()
{
    QFETCH(AccessibleRole, role);
    QFETCH(QString, name);
    QFETCH(QString, label);

    const AccessibleObject window = mainWindowAsRead();
    QVERIFY2(window.isValid(), "no main window reached the screen reader");
    QList<AccessibleObject> fields = screenReader.descendants(window, role);
    fields.removeIf(
        [&](const AccessibleObject &field) { return screenReader.name(field) != name; });
    QCOMPARE(fields.size(), 1);
    QStringList labels;
    for (const AccessibleObject &labelling : screenReader.labelledBy(fields.constFirst()))
        labels << screenReader.name(labelling);
    QCOMPARE(labels, QStringList{label});
}

// Qt drops a close request to a window that a modal one holds up. Here the Results window was
// minimised, so that without an answer nothing would show why the main window does not close.
void tst_EndToEnd::closingTheHeldUpMainWindowBringsTheResultsForward()
{
    const WindowId results = pressReturnForResults();
    QVERIFY2(results, nothingOpened);
    display->minimize(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(u"Results"_s), WindowId(0), timeoutMs);

    display->requestClose(mainWindow);
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(u"Results"_s), results, timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), results, timeoutMs);
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(display->clientWindows().first(), mainWindow);
}

// On a loaded machine a program can fall behind its windows: here the user minimises Results
// before the program has taken in that it was shown. What the program does once it catches up
// must not undo the user's minimising.
void tst_EndToEnd::resultsMinimisedBeforeTheProgramSawItShownStaysMinimised()
{
    const auto pauseProgram = [this](bool paused) {
        return ::kill(pid_t(program.processId()), paused ? SIGSTOP : SIGCONT) == 0;
    };
    const auto resume = qScopeGuard([&] {
        server.pauseWindowManager(false);
        pauseProgram(false);
    });
    // The window manager is held while the program asks for Results to be shown.
    QVERIFY(server.pauseWindowManager(true));
    display->pressKeys({u"Return"_s});
    // Results' owner is written as it is asked to be shown, while the program holds the
    // display; read, it tells that the program no longer holds it.
    WindowId results = 0;
    QTRY_VERIFY_WITH_TIMEOUT((results = display->window(u"Results"_s, program.processId()))
                                 && display->transientFor(results) == mainWindow,
                             timeoutMs);

    // The program is held while the window manager shows Results and the user minimises it.
    QVERIFY(pauseProgram(true));
    QVERIFY(server.pauseWindowManager(false));
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(u"Results"_s), results, timeoutMs);
    display->minimize(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(u"Results"_s), WindowId(0), timeoutMs);

    QVERIFY(pauseProgram(false));
    // Time for the program to catch up and for the window manager to do what it asks.
    QTest::qWait(3000);
    QCOMPARE(display->visibleWindow(u"Results"_s), WindowId(0));
    // Caught up, the program still answers: Results is still the window that holds it up.
    display->requestClose(mainWindow);
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(u"Results"_s), results, timeoutMs);
}

void tst_EndToEnd::closingTheMainWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("showResultsFirst");
    QTest::newRow("after the Results window was shown and closed") << true;
    QTest::newRow("without the Results window ever shown") << false;
}

void tst_EndToEnd::closingTheMainWindowEndsTheProgram()
{
    QFETCH(bool, showResultsFirst);
    if (showResultsFirst) {
        const WindowId results = pressReturnForResults();
        QVERIFY2(results, nothingOpened);
        QVERIFY2(closeWithAltF4(results), notClosed);
    }

    display->pressKeys({u"alt+F4"_s});
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, timeoutMs);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QList<WindowId> tst_EndToEnd::resultsWindows() const
{
    QList<WindowId> windows = display->clientWindows();
    windows.removeIf([this](WindowId window) { return display->title(window) != u"Results"_s; });
    return windows;
}

QList<WindowId> tst_EndToEnd::taskbarWindows() const
{
    QList<WindowId> windows = display->clientWindows();
    windows.removeIf([this](WindowId window) { return display->transientFor(window) != 0; });
    return windows;
}

QPoint tst_EndToEnd::centredOverMainWindow(WindowId window) const
{
    return centredPlace(display->frame(window).size(), display->frame(mainWindow));
}

QImage tst_EndToEnd::look(const TControlDefinition &control) const
{
    return display->capture(mainWindow).copy(definedPlace(control));
}

// The window's content once two captures in a row agree, so that it is not caught half painted;
// a null image if it keeps changing.
QImage tst_EndToEnd::settledCapture(WindowId window) const
{
    QImage previous = display->capture(window);
    QImage current;
    const bool settled = QTest::qWaitFor(
        [&] {
            current = std::exchange(previous, display->capture(window));
            return !current.isNull() && current == previous;
        },
        timeoutMs);
    return settled ? current : QImage();
}

// Presses the key and waits for the control to show that the focus arrived. The main window
// must stay uncovered: an Enter in a field that pressed the button would have opened the
// Results window over it and kept the key from it.
bool tst_EndToEnd::pressKeyForFocus(const QString &key, const TControlDefinition &control) const
{
    const QImage before = look(control);
    display->pressKeys({key});
    return QTest::qWaitFor([&] { return look(control) != before; }, timeoutMs)
        && resultsWindows().isEmpty();
}

// Returns the one Results window, once it is open and active, or 0 if none opens.
WindowId tst_EndToEnd::pressReturnForResults() const
{
    display->pressKeys({u"Return"_s});
    WindowId results = 0;
    const bool opened = QTest::qWaitFor(
        [&] {
            const QList<WindowId> windows = resultsWindows();
            results = windows.size() == 1 ? windows.constFirst() : 0;
            return results && display->activeWindow() == results;
        },
        timeoutMs);
    return opened ? results : 0;
}

bool tst_EndToEnd::closeWithAltF4(WindowId results) const
{
    // Alt+F4 closes the active window. Which window a click on another one leaves active is the
    // window manager's choice, so the Results window is made active first.
    if (!typeInto(*display, results, u"alt+F4"_s, timeoutMs))
        return false;
    return QTest::qWaitFor(
        [this] { return resultsWindows().isEmpty() && display->activeWindow() == mainWindow; },
        timeoutMs);
}

AccessibleObject tst_EndToEnd::mainWindowAsRead() const
{
    AccessibleObject window;
    const bool found = QTest::qWaitFor(
        [&] {
            window = screenReader.window(program.processId(), u"Morvalen"_s);
            return window.isValid();
        },
        timeoutMs);
    return found ? window : AccessibleObject();
}

// Under a dark scheme of the desktop's, here GTK's dark Adwaita through Qt's GTK platform theme,
// the main window follows it as plain Qt programs do: its face is dark, and every text is drawn
// in a colour that reads on what its control is drawn on.
void tst_EndToEnd::followsTheDesktopsDarkScheme()
{
    program.kill();
    program.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(display->clientWindows().isEmpty(), timeoutMs);
    QProcessEnvironment darkScheme = desktopSession;
    darkScheme.insert(u"QT_QPA_PLATFORMTHEME"_s, u"gtk3"_s);
    darkScheme.insert(u"GTK_THEME"_s, u"Adwaita:dark"_s);
    program.setProcessEnvironment(darkScheme);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(display->clientWindows().size(), 1, timeoutMs);
    mainWindow = display->clientWindows().constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(mainWindow).size(),
                              definedClientSize(Form1Definition), timeoutMs);

    // Most of the window is its face. Waited for by the clock, as the window may still be
    // painting and a capture takes a while.
    QColor face;
    QString unreadable;
    const auto darkAndReadable = [&] {
        const QImage window = display->capture(mainWindow);
        face = mostFrequentColor(window);
        unreadable = unreadableTexts(window, Form1Definition);
        return qGray(face.rgb()) < 100 && unreadable.isEmpty();
    };
    QTest::qWaitFor(darkAndReadable, timeoutMs);
    QVERIFY2(qGray(face.rgb()) < 100, qPrintable(u"the face is "_s + face.name()));
    QCOMPARE(unreadable, QString());
}

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
