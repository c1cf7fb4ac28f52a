// Morvalen.exe and its installer under Wine, on an X display of each test's own with a window
// manager, driven as a person would drive them: the windows as the window manager sees them,
// keys through the X server, the Results window's frame dragged and maximised, the show states
// a shortcut starts the program with, a picture that cannot be decoded, and the installer: its
// round trip for all users, for one and in a folder of its own, a running program's files kept,
// and one installation at a time.
#include "panel.h"
#include "programondisplay.h"
#include "textsonscreen.h"
#include "x11display.h"
#include "xserver.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Wine takes a few seconds to start its own services in a new prefix.
constexpr int timeoutMs = 60000;
// A window with its size has painted itself well within this.
constexpr int paintTimeoutMs = 15000;

const QSize mainClientSize(890, 738);
const QSize resultsClientSize(647, 407);

const QString uninstallKey =
    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Morvalen"_s;
// The installer's and uninstaller's message boxes; their wizards' titles end in a space.
const QString setupBox = u"Morvalen Setup"_s;
const QString setupWizard = u"Morvalen Setup "_s;
const QString uninstallBox = u"Morvalen Uninstall"_s;
const QString uninstallWizard = u"Morvalen Uninstall "_s;

QString requiredVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: the Windows tests are run by CTest in the Windows build", name);
    return value;
}

// A Wine prefix of the test's own, linked from the tests' template as tests/windows/under-wine
// links it. Every Wine process in it ends with it.
class WinePrefix
{
public:
    explicit WinePrefix(const QString &templatePath)
    {
        ok = folder.isValid()
            && QProcess::execute(u"cp"_s, {u"-al"_s, templatePath + u"/."_s, folder.path()}) == 0
            && QProcess::execute(u"sh"_s,
                                 {u"-c"_s, u"cp --remove-destination \"$0\"/*.reg \"$1\""_s,
                                  templatePath, folder.path()})
                == 0;
    }
    ~WinePrefix()
    {
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"WINEPREFIX"_s, folder.path());
        server.setProcessEnvironment(environment);
        server.start(u"wineserver"_s, {u"--kill"_s});
        server.waitForFinished();
    }
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    bool isValid() const { return ok; }
    QString path() const { return folder.path(); }
    // The folder as Windows programs in the prefix see it: C:\ is drive_c.
    QString unixPath(const QString &windowsPath) const
    {
        QString relative = windowsPath.mid(3);
        return folder.filePath(u"drive_c/"_s + relative.replace(u'\\', u'/'));
    }

private:
    QTemporaryDir folder;
    bool ok = false;
};

// Every file and folder under drive_c, but the temporary folders, whose contents are no one's
// to keep.
QStringList filesOf(const WinePrefix &prefix)
{
    const QString root = prefix.path() + u"/drive_c"_s;
    static const QRegularExpression temporary(u"/(users/[^/]+/AppData/Local/)?Temp(/|$)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    QDirIterator entries(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next().mid(root.size());
        if (!temporary.match(path).hasMatch() && !path.startsWith(u"/windows/temp"_s))
            files.append(path);
    }
    files.sort();
    return files;
}

// A scheme's colours as the registry holds them, "R G B", by their names there.
using SchemeColors = QList<std::pair<QString, QString>>;

// One installation mode of the installer: where it puts the program and registers it.
struct InstallMode
{
    QStringList options;
    QString folder;
    QString registryRoot;
    QString startMenu;
};

} // namespace

Q_DECLARE_METATYPE(InstallMode)
Q_DECLARE_METATYPE(SchemeColors)

class tst_WindowsProgram : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowAndResults();
    void windowsPlacedByTheirWholeFrame_data();
    void windowsPlacedByTheirWholeFrame();
    void whatTheProcessMaps();
    void startsInTheStateItIsStartedWith_data();
    void startsInTheStateItIsStartedWith();
    void pictureThatCannotBeDecodedIsReported();
    void resultsKeepsItsSizeThroughItsFrame();
    void textsReadOnTheirBackgrounds_data();
    void textsReadOnTheirBackgrounds();
    void missingFacesAreTheSystemsStandIns();
    void installerRoundTrip_data();
    void installerRoundTrip();
    void installationOfARunningProgramIsKept();
    void oneInstallationAtATime();

private:
    struct WineRun
    {
        int exitCode;
        QByteArray output;
    };

    QProcessEnvironment wineEnvironment() const;
    // Runs a Windows program in the prefix and waits for it.
    WineRun runInPrefix(const QStringList &arguments) const;
    // Waits for every process in the prefix to end.
    bool waitForPrefix() const;
    bool isRegistered(const QString &key) const;
    bool exists(const QString &windowsPath) const;
    // The texts of the controls of the window with this title, as Windows gives them.
    QString windowTexts(const QString &title) const;
    // The visible window with this title as Windows has it, frame included, and its monitor's
    // work area; empty where there is no such window.
    std::pair<QRect, QRect> windowFrame(const QString &title) const;
    // The window with this title that the window manager manages, shown or minimised.
    WindowId managedWindow(const QString &title, WindowId ownedBy = 0) const;
    WindowId waitForWindow(const QString &title, WindowId ownedBy = 0) const;
    // Starts Morvalen.exe and waits for its main window at its client size; 0 where it does not
    // show so.
    WindowId startMainWindow(ProgramProcess &wine) const;
    void closeMainWindowAndExpectExitCodeZero(QProcess &wine, WindowId mainWindow) const;

    std::unique_ptr<XServer> server;
    std::unique_ptr<X11Display> display;
    std::unique_ptr<WinePrefix> prefix;
    // Where Wine would write into the Linux user's home: the menus and icons of what is
    // installed.
    QTemporaryDir linuxHome;
};

void tst_WindowsProgram::init()
{
    server = std::make_unique<XServer>();
    QVERIFY2(server->start(), qPrintable(server->errorString()));
    display = std::make_unique<X11Display>(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    prefix = std::make_unique<WinePrefix>(requiredVariable("WINE_PREFIX_TEMPLATE"));
    QVERIFY(prefix->isValid());
}

void tst_WindowsProgram::cleanup()
{
    prefix.reset();
    display.reset();
    server.reset();
}

QProcessEnvironment tst_WindowsProgram::wineEnvironment() const
{
    QProcessEnvironment environment = display->environment();
    environment.insert(u"WINEPREFIX"_s, prefix->path());
    environment.insert(u"WINEDEBUG"_s, u"-all"_s);
    // Without Mono and Gecko, and without the menu builder, which would give the Linux desktop
    // a menu entry and icons for every installed shortcut.
    environment.insert(u"WINEDLLOVERRIDES"_s, u"mscoree,mshtml=;winemenubuilder.exe=d"_s);
    environment.insert(u"XDG_DATA_HOME"_s, linuxHome.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, linuxHome.filePath(u"config"_s));
    return environment;
}

tst_WindowsProgram::WineRun tst_WindowsProgram::runInPrefix(const QStringList &arguments) const
{
    QProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, arguments);
    const bool finished = wine.waitForFinished(timeoutMs);
    return WineRun{finished ? wine.exitCode() : -1, wine.readAllStandardOutput()};
}

bool tst_WindowsProgram::waitForPrefix() const
{
    QProcess server;
    server.setProcessEnvironment(wineEnvironment());
    server.start(u"wineserver"_s, {u"--wait"_s});
    return server.waitForFinished(timeoutMs);
}

bool tst_WindowsProgram::isRegistered(const QString &key) const
{
    // reg answers 1 for a key that is not there.
    return runInPrefix({u"reg"_s, u"query"_s, key}).exitCode == 0;
}

bool tst_WindowsProgram::exists(const QString &windowsPath) const
{
    return QFileInfo::exists(prefix->unixPath(windowsPath));
}

QString tst_WindowsProgram::windowTexts(const QString &title) const
{
    return QString::fromUtf8(
        runInPrefix({requiredVariable("MORVALEN_WINDOW_TEXTS"), title}).output);
}

std::pair<QRect, QRect> tst_WindowsProgram::windowFrame(const QString &title) const
{
    const WineRun run = runInPrefix({requiredVariable("MORVALEN_WINDOW_FRAME"), title});
    const QList<QByteArray> numbers = run.output.simplified().split(' ');
    if (run.exitCode != 0 || numbers.size() != 8)
        return {};
    const auto rect = [&](int first) {
        return QRect(numbers[first].toInt(), numbers[first + 1].toInt(), numbers[first + 2].toInt(),
                     numbers[first + 3].toInt());
    };
    return {rect(0), rect(4)};
}

WindowId tst_WindowsProgram::managedWindow(const QString &title, WindowId ownedBy) const
{
    for (const WindowId window : display->clientWindows()) {
        if (display->title(window) == title
            && (ownedBy == 0 || display->transientFor(window) == ownedBy))
            return window;
    }
    return 0;
}

WindowId tst_WindowsProgram::waitForWindow(const QString &title, WindowId ownedBy) const
{
    WindowId window = 0;
    const bool found =
        QTest::qWaitFor([&] { return (window = managedWindow(title, ownedBy)) != 0; }, timeoutMs);
    return found ? window : 0;
}

WindowId tst_WindowsProgram::startMainWindow(ProgramProcess &wine) const
{
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {requiredVariable("MORVALEN_EXE")});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    const auto sized = [&] { return display->clientArea(mainWindow).size() == mainClientSize; };
    return mainWindow && QTest::qWaitFor(sized, timeoutMs) ? mainWindow : 0;
}

void tst_WindowsProgram::closeMainWindowAndExpectExitCodeZero(QProcess &wine,
                                                              WindowId mainWindow) const
{
    display->requestClose(mainWindow);
    QVERIFY(wine.waitForFinished(timeoutMs));
    QCOMPARE(wine.exitStatus(), QProcess::NormalExit);
    QCOMPARE(wine.exitCode(), 0);
}

// The main window at 96 dots per inch, Results shown modally over it on Return, owned by it and
// without a taskbar button of its own, the focus back on the button once it closes, Results
// reopened where it was left, and exit code 0 once the main window closes.
void tst_WindowsProgram::mainWindowAndResults()
{
    ProgramProcess wine;
    const WindowId mainWindow = startMainWindow(wine);
    QVERIFY(mainWindow);
    QVERIFY(!display->states(mainWindow).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));

    QVERIFY(typeInto(*display, mainWindow, u"Return"_s, timeoutMs));
    const WindowId results = waitForWindow(u"Results"_s, mainWindow);
    QVERIFY(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(), resultsClientSize, timeoutMs);
    QVERIFY(display->states(results).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), results, timeoutMs);

    display->moveWindow(results, QPoint(40, 60));
    QTRY_VERIFY_WITH_TIMEOUT(display->clientArea(results).topLeft() != QPoint(), timeoutMs);
    const QPoint moved = display->clientArea(results).topLeft();
    display->requestClose(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);

    // Space presses the button only where the focus is back on it.
    display->pressKeys({u"space"_s});
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), managedWindow(u"Results"_s, mainWindow),
                              timeoutMs);
    const WindowId reopened = display->activeWindow();
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(reopened).topLeft(), moved, timeoutMs);
    display->requestClose(reopened);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);

    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

void tst_WindowsProgram::windowsPlacedByTheirWholeFrame_data()
{
    QTest::addColumn<int>("dotsPerInch");
    // How many pixels a place may miss by where the frame is not a whole number of Qt's pixels.
    QTest::addColumn<int>("slack");

    QTest::newRow("96 dpi") << 96 << 0;
    QTest::newRow("144 dpi, the main window fitted to the work area") << 144 << 1;
    QTest::newRow("192 dpi, both windows fitted to the work area") << 192 << 1;
}

// Beside a taskbar, at each density, the main window opens centred on the work area to the pixel
// by the whole frame Windows gives it, and wholly inside the work area; Results, opened over a
// main window taken to the work area's bottom-right corner, is pulled inside it to the pixel.
void tst_WindowsProgram::windowsPlacedByTheirWholeFrame()
{
    QFETCH(int, dotsPerInch);
    QFETCH(int, slack);
    QCOMPARE(
        runInPrefix({u"reg"_s, u"add"_s, u"HKCU\\Control Panel\\Desktop"_s, u"/v"_s, u"LogPixels"_s,
                     u"/t"_s, u"REG_DWORD"_s, u"/d"_s, QString::number(dotsPerInch), u"/f"_s})
            .exitCode,
        0);
    QVERIFY(waitForPrefix());
    Panel taskbar;
    QVERIFY(taskbar.open(server->displayName(), Panel::Bottom, 40));
    QTRY_COMPARE_WITH_TIMEOUT(display->workArea(), QRect(0, 0, 1280, 984), timeoutMs);

    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {requiredVariable("MORVALEN_EXE")});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    // Windows takes its work area from the taskbar's strip, as the window manager does.
    const QRect workArea = display->workArea();
    QTRY_COMPARE_WITH_TIMEOUT(windowFrame(u"Morvalen"_s).second, workArea, timeoutMs);
    // Placed by the frame the window is shown with, which the window may take a moment to have.
    const auto frameOf = [&](const QString &title) { return windowFrame(title).first; };
    const auto within = [&](QPoint place, QPoint wanted) {
        const QPoint miss = place - wanted;
        return qAbs(miss.x()) <= slack && qAbs(miss.y()) <= slack;
    };
    QRect frame;
    QTRY_VERIFY2_WITH_TIMEOUT(
        within((frame = frameOf(u"Morvalen"_s)).topLeft(), centredPlace(frame.size(), workArea)),
        qPrintable(u"the main window is at %1,%2, centred at %3,%4"_s.arg(frame.x())
                       .arg(frame.y())
                       .arg(centredPlace(frame.size(), workArea).x())
                       .arg(centredPlace(frame.size(), workArea).y())),
        paintTimeoutMs);
    QVERIFY2(workArea.contains(frame),
             qPrintable(u"the main window reaches %1,%2"_s.arg(frame.right()).arg(frame.bottom())));

    display->moveWindow(mainWindow, workArea.bottomRight() - QPoint(300, 200));
    QTRY_VERIFY_WITH_TIMEOUT(frameOf(u"Morvalen"_s).topLeft() != frame.topLeft(), paintTimeoutMs);
    QVERIFY(typeInto(*display, mainWindow, u"Return"_s, timeoutMs));
    QVERIFY(waitForWindow(u"Results"_s, mainWindow));
    QRect results;
    QTRY_VERIFY2_WITH_TIMEOUT(
        workArea.contains(results = frameOf(u"Results"_s))
            && within(results.bottomRight(), workArea.bottomRight()),
        qPrintable(u"Results reaches %1,%2"_s.arg(results.right()).arg(results.bottom())),
        paintTimeoutMs);

    display->requestClose(managedWindow(u"Results"_s, mainWindow));
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

// What the running program maps, once both windows are made. Its code is mapped from its file,
// so that Wine shares the pages with the file's cache and reads only those used, rather than
// reading the whole executable into memory of the process's own. And it draws without the GPU:
// Qt's question of which graphics adapter drives the display is answered without loading its
// driver, under Wine Mesa's, which the process would map from its dri folder with the OpenGL
// library that loads it.
void tst_WindowsProgram::whatTheProcessMaps()
{
    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {requiredVariable("MORVALEN_EXE")});

    // The window found by the process's own id: Wine runs the program in the process it starts.
    WindowId mainWindow = 0;
    QVERIFY(QTest::qWaitFor(
        [&] { return (mainWindow = display->window(u"Morvalen"_s, wine.processId())) != 0; },
        timeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(mainWindow).size(), mainClientSize, timeoutMs);
    QVERIFY(typeInto(*display, mainWindow, u"Return"_s, timeoutMs));
    const WindowId results = waitForWindow(u"Results"_s, mainWindow);
    QVERIFY(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(), resultsClientSize, timeoutMs);

    QFile maps(u"/proc/%1/maps"_s.arg(wine.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QStringList mappings = QString::fromUtf8(maps.readAll()).split(u'\n');
    const QString executableName = QFileInfo(requiredVariable("MORVALEN_EXE")).fileName();
    const auto isMappedCode = [&](const QString &mapping) {
        return mapping.endsWith(u'/' + executableName) && mapping.section(u' ', 1, 1) == u"r-xp";
    };
    QVERIFY2(std::any_of(mappings.cbegin(), mappings.cend(), isMappedCode),
             "the executable's code is not mapped from its file");
    static const QRegularExpression driver(u"/dri/|/libGL"_s);
    const QStringList driverMappings = mappings.filter(driver);
    QVERIFY2(driverMappings.isEmpty(), qPrintable(u"mapped: "_s + driverMappings.value(0)));

    display->requestClose(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

void tst_WindowsProgram::startsInTheStateItIsStartedWith_data()
{
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<QStringList>("expectedStates");
    QTest::addColumn<QStringList>("unexpectedStates");

    const QStringList maximised{u"_NET_WM_STATE_MAXIMIZED_VERT"_s,
                                u"_NET_WM_STATE_MAXIMIZED_HORZ"_s};
    const QStringList minimised{u"_NET_WM_STATE_HIDDEN"_s};
    QTest::newRow("SW_SHOWMAXIMIZED, a shortcut set to run maximised")
        << 3 << maximised << minimised;
    QTest::newRow("SW_SHOWMINNOACTIVE, a shortcut set to run minimised")
        << 7 << minimised << maximised;
    QTest::newRow("SW_SHOWNORMAL, a shortcut set to run normally")
        << 1 << QStringList() << maximised + minimised;
    // As Wine's start /min gives it.
    QTest::newRow("SW_SHOWMINIMIZED opens normal") << 2 << QStringList() << maximised + minimised;
}

void tst_WindowsProgram::startsInTheStateItIsStartedWith()
{
    QFETCH(int, showCommand);
    QFETCH(QStringList, expectedStates);
    QFETCH(QStringList, unexpectedStates);

    const QStringList arguments{requiredVariable("MORVALEN_START_WITH_SHOW_STATE"),
                                QString::number(showCommand), requiredVariable("MORVALEN_EXE")};
    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, arguments);

    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    for (const QString &state : std::as_const(expectedStates))
        QTRY_VERIFY2_WITH_TIMEOUT(display->states(mainWindow).contains(state), qPrintable(state),
                                  timeoutMs);
    // The window manager has acted on the window once it has its client size.
    QTRY_VERIFY_WITH_TIMEOUT(!display->clientArea(mainWindow).isEmpty(), timeoutMs);
    for (const QString &state : std::as_const(unexpectedStates))
        QVERIFY2(!display->states(mainWindow).contains(state), qPrintable(state));

    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

// A copy of the executable whose opening diagram is cut short by an end-of-image marker in the
// middle of its pixel data: the fault is shown in a box owned by the main window, titled after
// the executable, and the program goes on.
void tst_WindowsProgram::pictureThatCannotBeDecodedIsReported()
{
    QFile original(requiredVariable("MORVALEN_EXE"));
    QFile diagram(requiredVariable("MORVALEN_DIAGRAM"));
    QVERIFY(original.open(QIODevice::ReadOnly) && diagram.open(QIODevice::ReadOnly));
    QByteArray executable = original.readAll();
    const QByteArray picture = diagram.readAll();
    const qsizetype at = executable.indexOf(picture);
    QVERIFY2(at >= 0, "the diagram is not stored in the executable as it is");
    executable[at + picture.size() / 2] = char(0xFF);
    executable[at + picture.size() / 2 + 1] = char(0xD9);
    const QString damaged = prefix->unixPath(u"C:\\Morvalen\\Morvalen.exe"_s);
    QVERIFY(QDir().mkpath(QFileInfo(damaged).path()));
    QFile copy(damaged);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(executable) == executable.size());
    copy.close();

    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {u"C:\\Morvalen\\Morvalen.exe"_s});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    const WindowId box = waitForWindow(u"Morvalen"_s, mainWindow);
    QVERIFY2(box, "no error box over the main window");
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), box, timeoutMs);
    display->pressKeys({u"Return"_s});
    QTRY_COMPARE_WITH_TIMEOUT(managedWindow(u"Morvalen"_s, mainWindow), WindowId(0), timeoutMs);

    QVERIFY(typeInto(*display, mainWindow, u"Return"_s, timeoutMs));
    const WindowId results = waitForWindow(u"Results"_s, mainWindow);
    QVERIFY2(results, "the program did not go on after the error");
    display->requestClose(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

// Results' client area and frame stay as they are through a corner dragged out, its left
// border dragged, which moves it instead, and a maximise, which moves it to the work area's
// top-left corner.
void tst_WindowsProgram::resultsKeepsItsSizeThroughItsFrame()
{
    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {requiredVariable("MORVALEN_EXE")});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    QVERIFY(typeInto(*display, mainWindow, u"Return"_s, timeoutMs));
    const WindowId results = waitForWindow(u"Results"_s, mainWindow);
    QVERIFY(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).size(), resultsClientSize, timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!display->frame(results).isEmpty(), timeoutMs);
    QVERIFY2(display->offersMaximizeBox(results), "Results offers no maximise box");
    const QRect client = display->clientArea(results);
    const QRect frame = display->frame(results);

    // The window manager handles the drags in turn: once the second has moved the window, the
    // first is done with.
    display->drag(frame.bottomRight(), frame.bottomRight() + QPoint(100, 80));
    display->drag(QPoint(frame.left(), frame.center().y()),
                  QPoint(frame.left() - 60, frame.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(display->clientArea(results).topLeft(),
                              client.topLeft() - QPoint(60, 0), timeoutMs);
    QCOMPARE(display->clientArea(results).size(), resultsClientSize);
    QCOMPARE(display->frame(results).size(), frame.size());

    // Windows' own border, which Wine keeps around the window manager's, sets the frame in by a
    // few pixels from the corner.
    const QRect workArea = display->workArea();
    display->maximize(results);
    QTRY_VERIFY_WITH_TIMEOUT(
        (display->frame(results).topLeft() - workArea.topLeft()).manhattanLength() <= 16,
        timeoutMs);
    QCOMPARE(display->clientArea(results).size(), resultsClientSize);
    QCOMPARE(display->frame(results).size(), frame.size());

    display->requestClose(results);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), mainWindow, timeoutMs);
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

void tst_WindowsProgram::textsReadOnTheirBackgrounds_data()
{
    QTest::addColumn<bool>("visualStyle");
    QTest::addColumn<SchemeColors>("colors");
    QTest::addColumn<QColor>("noteBackground");

    const SchemeColors light{{u"ButtonFace"_s, u"236 233 216"_s},
                             {u"InfoWindow"_s, u"180 220 180"_s}};
    const SchemeColors darkFace{{u"ButtonFace"_s, u"0 0 0"_s},
                                {u"WindowText"_s, u"255 255 255"_s},
                                {u"ButtonText"_s, u"255 255 255"_s},
                                {u"InfoWindow"_s, u"180 220 180"_s}};
    // Set in turn: the later of two settings of a colour holds.
    const SchemeColors highContrast =
        darkFace + SchemeColors{{u"Window"_s, u"0 0 0"_s}, {u"InfoWindow"_s, u"0 0 128"_s}};
    QTest::newRow("visual style: the note on the face") << true << light << QColor(236, 233, 216);
    QTest::newRow("visual style, dark face and light texts")
        << true << darkFace << QColor(Qt::black);
    QTest::newRow("visual style, window black too") << true << highContrast << QColor(Qt::black);
    QTest::newRow("no visual style: the note on the tooltip colour")
        << false << light << QColor(180, 220, 180);
    QTest::newRow("no visual style, window black too")
        << false << highContrast << QColor(0, 0, 128);
}

// Whatever the scheme's colours, every text of the main window is drawn in a colour that stands
// out from what its control's background was drawn in: the window's face, the visual style's
// entries and button, or the scheme's. The note stands on the face where the visual style is on,
// and on the tooltip colour where it is off.
void tst_WindowsProgram::textsReadOnTheirBackgrounds()
{
    QFETCH(bool, visualStyle);
    QFETCH(SchemeColors, colors);
    QFETCH(QColor, noteBackground);
    const QString scheme = u"HKCU\\Control Panel\\Colors"_s;
    for (const auto &[name, value] : std::as_const(colors))
        QCOMPARE(runInPrefix({u"reg"_s, u"add"_s, scheme, u"/v"_s, name, u"/d"_s, value, u"/f"_s})
                     .exitCode,
                 0);
    if (!visualStyle) {
        QCOMPARE(runInPrefix({u"reg"_s, u"add"_s,
                              u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"_s,
                              u"/v"_s, u"ThemeActive"_s, u"/d"_s, u"0"_s, u"/f"_s})
                     .exitCode,
                 0);
    }
    QVERIFY(waitForPrefix());

    ProgramProcess wine;
    const WindowId mainWindow = startMainWindow(wine);
    QVERIFY(mainWindow);
    const QRect note = definedPlace(definedControl(Form1Definition, u"Label2"_s));
    // Waited for by the clock: a capture takes a good part of a second.
    QColor noteDrawnOn;
    QTest::qWaitFor(
        [&] {
            noteDrawnOn = mostFrequentColor(display->capture(mainWindow).copy(note));
            return noteDrawnOn == noteBackground;
        },
        paintTimeoutMs);
    QCOMPARE(noteDrawnOn, noteBackground);

    QString unreadable;
    // Waited for as the window may still be painting.
    const auto readable = [&] {
        unreadable = unreadableTexts(display->capture(mainWindow), Form1Definition);
        return unreadable.isEmpty();
    };
    QTest::qWaitFor(readable, paintTimeoutMs);
    QCOMPARE(unreadable, QString());
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

// In a prefix without Tahoma and Calibri, as a stock Wine prefix is, the windows are lettered in
// the face the system substitutes for them, as its own programs are: Wine's, DejaVu Sans, whose
// line height at the windows' font is Tahoma's 13 pixels, so that the main window keeps its
// designed size. In a face Qt would choose, a serif one 15 pixels high, it grew to 1027 x 852.
void tst_WindowsProgram::missingFacesAreTheSystemsStandIns()
{
    for (const QString &face :
         {u"tahoma.ttf"_s, u"tahomabd.ttf"_s, u"Carlito-Regular.ttf"_s, u"Carlito-Bold.ttf"_s}) {
        QVERIFY(QFile::remove(prefix->unixPath(u"C:\\windows\\Fonts\\"_s + face)));
    }
    QCOMPARE(runInPrefix({u"reg"_s, u"delete"_s, u"HKCU\\Software\\Wine\\Fonts\\Replacements"_s,
                          u"/v"_s, u"Calibri"_s, u"/f"_s})
                 .exitCode,
             0);
    QVERIFY(waitForPrefix());

    ProgramProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    wine.start(u"wine"_s, {requiredVariable("MORVALEN_EXE")});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    QTest::qWaitFor([&] { return display->clientArea(mainWindow).size() == mainClientSize; },
                    timeoutMs);
    QCOMPARE(display->clientArea(mainWindow).size(), mainClientSize);
    closeMainWindowAndExpectExitCodeZero(wine, mainWindow);
}

void tst_WindowsProgram::installerRoundTrip_data()
{
    QTest::addColumn<InstallMode>("mode");

    const QString allUsersStartMenu =
        u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Morvalen.lnk"_s;
    // Wine's user is an administrator: the installer installs for all users unless told not to.
    QTest::newRow("for all users, run by an administrator") << InstallMode{
        {u"/S"_s}, u"C:\\Program Files\\Morvalen"_s, u"HKLM"_s + uninstallKey, allUsersStartMenu};
    QTest::newRow("for the current user alone") << InstallMode{
        {u"/S"_s, u"/CurrentUser"_s},
        u"C:\\users\\%1\\AppData\\Local\\Programs\\Morvalen"_s,
        u"HKCU"_s + uninstallKey,
        u"C:\\users\\%1\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Morvalen.lnk"_s};
    // The uninstaller removes the folders it made, C:\Tools too, and no others.
    QTest::newRow("in folders of its own making")
        << InstallMode{{u"/S"_s, u"/D=C:\\Tools\\Morvalen"_s},
                       u"C:\\Tools\\Morvalen"_s,
                       u"HKLM"_s + uninstallKey,
                       allUsersStartMenu};
}

// A silent installation puts the program, its uninstaller and a Start-menu entry in place and
// registers the uninstaller with the name, version, publisher and icon; the installed program
// runs; a silent uninstallation leaves the prefix's files as they were before, and the Linux
// user's home as it was.
void tst_WindowsProgram::installerRoundTrip()
{
    QFETCH(InstallMode, mode);
    const QString user = qEnvironmentVariable("USER", u"root"_s);
    const QString folder = QString(mode.folder).replace(u"%1"_s, user);
    const QString startMenuEntry = QString(mode.startMenu).replace(u"%1"_s, user);
    runInPrefix({u"cmd"_s, u"/c"_s, u"exit"_s});
    QVERIFY(waitForPrefix());
    const QStringList before = filesOf(*prefix);

    QCOMPARE(
        runInPrefix(QStringList{requiredVariable("MORVALEN_INSTALLER")} + mode.options).exitCode,
        0);
    QVERIFY(waitForPrefix());
    QVERIFY(exists(folder + u"\\Morvalen.exe"_s));
    QVERIFY(exists(folder + u"\\uninstall.exe"_s));
    QVERIFY(exists(startMenuEntry));

    const QString registered =
        QString::fromUtf8(runInPrefix({u"reg"_s, u"query"_s, mode.registryRoot}).output);
    const auto value = [&](const QString &name) {
        const QRegularExpression line(u"^\\s*"_s + name + u"\\s+REG_\\w+\\s+(.*?)\\s*$"_s,
                                      QRegularExpression::MultilineOption);
        return line.match(registered).captured(1);
    };
    QCOMPARE(value(u"DisplayName"_s), NAME);
    QCOMPARE(value(u"DisplayVersion"_s), VERSION);
    QCOMPARE(value(u"Publisher"_s), DEVELOPERS);
    QCOMPARE(value(u"DisplayIcon"_s), folder + u"\\Morvalen.exe,0"_s);
    QCOMPARE(value(u"InstallLocation"_s), folder);
    QVERIFY(value(u"QuietUninstallString"_s).contains(u"uninstall.exe\" /S"_s));

    ProgramProcess installed;
    installed.setProcessEnvironment(wineEnvironment());
    installed.start(u"wine"_s, {folder + u"\\Morvalen.exe"_s});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);
    closeMainWindowAndExpectExitCodeZero(installed, mainWindow);

    // The uninstaller runs from a copy of itself in the temporary folder, so that it can remove
    // its own file; the prefix's processes are waited for.
    runInPrefix({folder + u"\\uninstall.exe"_s, u"/S"_s});
    QVERIFY(waitForPrefix());
    QCOMPARE(filesOf(*prefix), before);
    QVERIFY(!isRegistered(mode.registryRoot));
    QCOMPARE(QDir(linuxHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// While Morvalen runs, Windows keeps its files: the installer and the uninstaller leave the
// installation whole and say why, silent with exit code 2, and the uninstaller goes on once the
// program is closed and Retry chosen.
void tst_WindowsProgram::installationOfARunningProgramIsKept()
{
    // A folder without spaces: run in place, the uninstaller takes the rest of its command line
    // after _?= as the folder, which Wine would quote.
    const QString folder = u"C:\\Morvalen"_s;
    const QString program = folder + u"\\Morvalen.exe"_s;
    const QString uninstaller = folder + u"\\uninstall.exe"_s;
    const QString key = u"HKLM"_s + uninstallKey;
    const QString installer = requiredVariable("MORVALEN_INSTALLER");
    QCOMPARE(runInPrefix({installer, u"/S"_s, u"/D="_s + folder}).exitCode, 0);
    QVERIFY(waitForPrefix());

    ProgramProcess running;
    running.setProcessEnvironment(wineEnvironment());
    running.start(u"wine"_s, {program});
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY(mainWindow);

    // Silent, as deployment tools run them; the uninstaller run in place, to be waited for.
    QCOMPARE(runInPrefix({uninstaller, u"/S"_s, u"_?="_s + folder}).exitCode, 2);
    QCOMPARE(runInPrefix({installer, u"/S"_s}).exitCode, 2);
    QVERIFY(exists(program) && exists(uninstaller) && isRegistered(key));

    // As a person runs it: it says why, and Cancel leaves everything in place.
    runInPrefix({uninstaller});
    WindowId box = waitForWindow(uninstallBox);
    QVERIFY2(box, "the uninstaller did not ask for Morvalen to be closed");
    QTRY_VERIFY_WITH_TIMEOUT(
        windowTexts(uninstallBox)
            .contains(u"Morvalen is running. Its files cannot be changed while it runs."_s),
        timeoutMs);
    QVERIFY(typeInto(*display, box, u"Escape"_s, timeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(managedWindow(uninstallBox), WindowId(0), timeoutMs);
    QVERIFY(exists(program) && exists(uninstaller) && isRegistered(key));

    // Closed, and Retry chosen, the program is uninstalled.
    runInPrefix({uninstaller});
    box = waitForWindow(uninstallBox);
    QVERIFY(box);
    closeMainWindowAndExpectExitCodeZero(running, mainWindow);
    QVERIFY(typeInto(*display, box, u"Return"_s, timeoutMs));
    const WindowId wizard = waitForWindow(uninstallWizard);
    QVERIFY2(wizard, "Retry did not go on to the uninstaller's page");
    QVERIFY(typeInto(*display, wizard, u"Return"_s, timeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!exists(program) && !isRegistered(key), timeoutMs);
    QVERIFY(typeInto(*display, wizard, u"Return"_s, timeoutMs));
    QVERIFY(waitForPrefix());
    QVERIFY(!exists(folder));
}

// An installation for one user and one for all do not sit side by side: an administrator's
// installer offers to remove the user's own (silent, it refuses), and one for the user alone
// refuses where Morvalen is installed for all. Run again, the installer upgrades in place, and
// its finishing page runs Morvalen.
void tst_WindowsProgram::oneInstallationAtATime()
{
    const QString user = qEnvironmentVariable("USER", u"root"_s);
    const QString ownFolder = u"C:\\users\\%1\\AppData\\Local\\Programs\\Morvalen"_s.arg(user);
    const QString allUsersFolder = u"C:\\Program Files\\Morvalen"_s;
    const QString installer = requiredVariable("MORVALEN_INSTALLER");
    QCOMPARE(runInPrefix({installer, u"/S"_s, u"/CurrentUser"_s}).exitCode, 0);
    QVERIFY(waitForPrefix());

    QCOMPARE(runInPrefix({installer, u"/S"_s}).exitCode, 2);
    QVERIFY(!isRegistered(u"HKLM"_s + uninstallKey));
    QVERIFY(exists(ownFolder + u"\\Morvalen.exe"_s));

    ProgramProcess setup;
    setup.setProcessEnvironment(wineEnvironment());
    setup.start(u"wine"_s, {installer});
    const WindowId box = waitForWindow(setupBox);
    QVERIFY2(box, "the installer did not offer to remove the user's own installation");
    QTRY_VERIFY_WITH_TIMEOUT(windowTexts(setupBox).contains(
                                 u"Morvalen is installed for you alone in %1."_s.arg(ownFolder)),
                             timeoutMs);
    QVERIFY(typeInto(*display, box, u"Return"_s, timeoutMs)); // Yes
    const WindowId wizard = waitForWindow(setupWizard);
    QVERIFY(wizard);
    QVERIFY(!isRegistered(u"HKCU"_s + uninstallKey));
    QVERIFY(!exists(ownFolder));
    QVERIFY(typeInto(*display, wizard, u"Return"_s, timeoutMs)); // Install
    QTRY_VERIFY_WITH_TIMEOUT(windowTexts(setupWizard).contains(u"Run Morvalen"_s), timeoutMs);
    QVERIFY(typeInto(*display, wizard, u"Return"_s, timeoutMs)); // Finish, Run Morvalen ticked
    const WindowId mainWindow = waitForWindow(u"Morvalen"_s);
    QVERIFY2(mainWindow, "the finishing page did not run Morvalen");
    QVERIFY(exists(allUsersFolder + u"\\Morvalen.exe"_s));
    display->requestClose(mainWindow);
    QVERIFY(waitForPrefix());

    QCOMPARE(runInPrefix({installer, u"/S"_s}).exitCode, 0);
    QVERIFY(waitForPrefix());
    QCOMPARE(QDir(prefix->unixPath(allUsersFolder)).entryList(QDir::Files),
             QStringList({u"Morvalen.exe"_s, u"uninstall.exe"_s}));
    QCOMPARE(runInPrefix({installer, u"/S"_s, u"/CurrentUser"_s}).exitCode, 2);
    QVERIFY(!exists(ownFolder));
}

QTEST_GUILESS_MAIN(tst_WindowsProgram)
#include "tst_windowsprogram.moc"
