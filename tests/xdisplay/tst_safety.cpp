// The program run whole, as a person uses it, on an X display of the test's own. Through a whole
// use it reads what it needs and changes nothing: it writes no file, creates, renames or removes
// nothing, talks to nothing but the X display and starts no other process. And several copies
// run at once, each on its own.
#include "programondisplay.h"
#include "x11display.h"
#include "xserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int windowTimeoutMs = 30000;

const QString mainTitle = QStringLiteral("Morvalen");
const QString resultsTitle = QStringLiteral("Results");
const QString programPath = QStringLiteral(MORVALEN_EXECUTABLE);
// The session every other is measured against: a desktop with a bus and a runtime folder.
const QString desktopSession = QStringLiteral("desktop session");

// One system call as strace printed it.
struct SystemCall
{
    qint64 process;
    int order; // its place among the calls of its process
    QString name;
    QString arguments;
    QString result; // "3", "0x7f0839ffe990", "-1 ENOENT (No such file or directory)", "?"

    bool succeeded() const
    {
        return !result.startsWith(QLatin1Char('-')) && result != QLatin1String("?");
    }
    qint64 returned() const
    {
        return result.section(QLatin1Char(' '), 0, 0).toLongLong(nullptr, 0);
    }
    QString text() const
    {
        constexpr qsizetype longest = 160;
        const QString shown = arguments.size() <= longest
            ? arguments
            : arguments.left(longest) + QStringLiteral("...");
        return QStringLiteral("process %1: %2(%3) = %4").arg(process).arg(name, shown, result);
    }
};

// The calls of a whole run, from strace's files calls.PID, one for each process and thread.
QList<SystemCall> readTrace(const QString &directory)
{
    // name(arguments) = result; signals and exits are printed otherwise and are not needed.
    static const QRegularExpression callLine(QStringLiteral(R"(^(\w+)\((.*)\) += (.*)$)"));
    QList<SystemCall> calls;
    const QDir folder(directory);
    for (const QString &fileName : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const qint64 process = fileName.section(QLatin1Char('.'), -1).toLongLong();
        int order = 0;
        while (!file.atEnd()) {
            const QRegularExpressionMatch call =
                callLine.match(QString::fromUtf8(file.readLine()).trimmed());
            if (call.hasMatch())
                calls.append(
                    {process, order++, call.captured(1), call.captured(2), call.captured(3)});
        }
    }
    return calls;
}

QString withoutStrings(QString arguments)
{
    static const QRegularExpression quoted(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    return arguments.remove(quoted);
}

bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *one) { return name == QLatin1String(one); });
}

// Lists the calls that break a rule in the test's log, one a line, and says how many there are.
QByteArray listed(const QList<SystemCall> &calls, const char *rule)
{
    for (const SystemCall &call : calls)
        qInfo().noquote() << call.text();
    return rule + QByteArrayLiteral(": ") + QByteArray::number(calls.size())
        + QByteArrayLiteral(", listed above");
}

template <class Rule>
QList<SystemCall> breaking(const QList<SystemCall> &calls, Rule breaks)
{
    QList<SystemCall> breaking;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(breaking), breaks);
    return breaking;
}

// /dev/null is the one exception: it keeps nothing that is written to it.
QList<SystemCall> openingsForWriting(const QList<SystemCall> &calls)
{
    static const QRegularExpression writing(QStringLiteral(R"(\bO_(WRONLY|RDWR|CREAT|TRUNC)\b)"));
    return breaking(calls, [](const SystemCall &call) {
        if (!call.succeeded() || call.arguments.contains(QLatin1String("\"/dev/null\"")))
            return false;
        return call.name == QLatin1String("creat")
            || (isOneOf(call.name, {"open", "openat", "openat2"})
                && withoutStrings(call.arguments).contains(writing));
    });
}

QList<SystemCall> pathChanges(const QList<SystemCall> &calls)
{
    return breaking(calls, [](const SystemCall &call) {
        return call.succeeded()
            && isOneOf(call.name,
                       {"mkdir", "mkdirat", "rmdir", "rename", "renameat", "renameat2", "link",
                        "linkat", "symlink", "symlinkat", "unlink", "unlinkat", "mknod", "mknodat",
                        "truncate"});
    });
}

// Every attempt counts. The one exception is glibc's name service cache, which it asks first
// whenever a user is looked up: a read of the user database, as opening /etc/passwd is.
// Besides, the buses the session names, where screen readers reach the program's windows: a
// socket's address as strace shows it (sun_path="PATH", sun_path=@"NAME") or a network port
// (sin_port=htons(N)), which allows a network socket too, and the kernel's list of the
// machine's addresses that resolving a host asks for (a netlink socket, bound and sent to).
QList<SystemCall> connectionsBeyondTheDisplay(const QList<SystemCall> &calls, int displayNumber,
                                              const QStringList &buses)
{
    const QRegularExpression displaySocket(
        QStringLiteral("\\bsun_path=@?\"/tmp/\\.X11-unix/X%1\"").arg(displayNumber));
    const QString nameServiceCache = QStringLiteral("sun_path=\"/var/run/nscd/socket\"");
    const bool networkBus = std::any_of(buses.begin(), buses.end(), [](const QString &bus) {
        return bus.startsWith(QLatin1String("sin_port="));
    });
    const auto toABus = [&buses](const SystemCall &call) {
        return std::any_of(buses.begin(), buses.end(),
                           [&](const QString &bus) { return call.arguments.contains(bus); });
    };
    const auto resolving = [networkBus](const SystemCall &call) {
        return networkBus
            && (call.arguments.startsWith(QLatin1String("AF_NETLINK,"))
                || call.arguments.contains(QLatin1String("sa_family=AF_NETLINK")));
    };
    return breaking(calls, [&](const SystemCall &call) {
        if (resolving(call))
            return false;
        if (call.name == QLatin1String("socket"))
            return !call.arguments.startsWith(QLatin1String("AF_UNIX,"))
                && !(networkBus && call.arguments.startsWith(QLatin1String("AF_INET,")));
        if (call.name == QLatin1String("connect"))
            return !call.arguments.contains(displaySocket)
                && !call.arguments.contains(nameServiceCache) && !toABus(call);
        if (isOneOf(call.name, {"sendto", "sendmsg", "sendmmsg"}))
            return call.arguments.contains(QLatin1String("sa_family="));
        return isOneOf(call.name, {"bind", "listen", "accept", "accept4"});
    });
}

// The program's own start is the first call of the one process that no other process created.
QList<SystemCall> otherProcesses(const QList<SystemCall> &calls)
{
    const auto creates = [](const SystemCall &call) {
        return isOneOf(call.name, {"clone", "clone3", "fork", "vfork"}) && call.succeeded();
    };
    QSet<qint64> created;
    for (const SystemCall &call : calls) {
        if (creates(call))
            created.insert(call.returned());
    }
    return breaking(calls, [&](const SystemCall &call) {
        if (creates(call))
            return !call.arguments.contains(QLatin1String("CLONE_THREAD"));
        return isOneOf(call.name, {"execve", "execveat"})
            && (created.contains(call.process) || call.order > 0);
    });
}

// A socket file that takes no connection, as a bus that has stopped leaves behind: reaching it
// shows in the trace and holds nothing up.
bool makeSocketFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = socketFile >= 0
        && bind(socketFile, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (socketFile >= 0)
        close(socketFile);
    return made;
}

QString howItEnded(QProcess &process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(windowTimeoutMs))
        return QStringLiteral("still running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exit code %1").arg(process.exitCode());
}

} // namespace

class tst_Safety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void opensNoFileForWriting_data() { sessionRows(); }
    void opensNoFileForWriting();
    void changesNoPath_data() { sessionRows(); }
    void changesNoPath();
    void connectsToTheDisplayAlone_data() { sessionRows(); }
    void connectsToTheDisplayAlone();
    void startsNoOtherProcess_data() { sessionRows(); }
    void startsNoOtherProcess();
    void startsAsSoonAsOnADesktop_data() { sessionRows(desktopSession); }
    void startsAsSoonAsOnADesktop();

    void saysNothing_data() { sessionRows(); }
    void saysNothing();

    void copiesRunIndependently();

private:
    // The buses the session names, as connectionsBeyondTheDisplay takes them; with any, the
    // main window is kept open a few seconds, as Qt connects to them only after it is shown.
    void traceWholeUse(const QString &session, QProcessEnvironment environment,
                       const QStringList &buses = {});
    // The whole use in a session with a private runtime folder of its own, whose "bus" is
    // "none", a "file" or "another user's socket".
    void traceWithRuntimeFolder(const QString &session, QProcessEnvironment environment,
                                const QString &bus);
    // The whole use in a session whose runtime folder is not the user's private folder: "open to
    // others", "another user's", "a link" to a private folder, "a file".
    void traceWithForeignRuntimeFolder(const QString &session, QProcessEnvironment environment,
                                       const QString &kind);
    // A row for each session traced, but the one left out.
    void sessionRows(const QString &leftOut = {}) const;
    const QList<SystemCall> &trace() const;

    XServer server;
    std::optional<X11Display> display;
    QTemporaryDir work;
    QMap<QString, QList<SystemCall>> traces;
    QMap<QString, QStringList> busesOf;
    QMap<QString, QByteArray> standardErrors;
    QMap<QString, qint64> startTimes; // from the start of the process to its main window, in ms
};

void tst_Safety::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    display.emplace(server.displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), windowTimeoutMs);

    // A desktop session, with its private runtime folder and its session bus.
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString sessionBus = runtime + QStringLiteral("/bus");
    QVERIFY(makeSocketFile(sessionBus));
    QProcessEnvironment desktop = display->environment();
    desktop.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + sessionBus);
    const QString sessionBusAddress = QStringLiteral("sun_path=\"%1\"").arg(sessionBus);
    traceWholeUse(desktopSession, desktop, {sessionBusAddress});

    // An X display forwarded over SSH, a bare window manager or a kiosk: no bus, and perhaps
    // no runtime folder either, or one that is named but missing.
    QProcessEnvironment bare = display->environment();
    bare.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    bare.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    traceWholeUse(QStringLiteral("no bus, no runtime folder"), bare);

    traceWithRuntimeFolder(QStringLiteral("no bus, a runtime folder"), bare,
                           QStringLiteral("none"));

    QProcessEnvironment missingRuntime = bare;
    missingRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("gone")));
    traceWholeUse(QStringLiteral("no bus, a runtime folder that is missing"), missingRuntime);

    // Sessions where D-Bus would launch a bus of its own.
    QProcessEnvironment autolaunch = bare;
    autolaunch.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("autolaunch:"));
    traceWholeUse(QStringLiteral("an address that launches a bus, no runtime folder"), autolaunch);

    traceWithRuntimeFolder(QStringLiteral("no bus, a runtime folder whose bus is a file"), bare,
                           QStringLiteral("file"));

    // After su or sudo -E the runtime folder is still the other user's. Only root can give a
    // socket to another user.
    if (geteuid() == 0) {
        traceWithRuntimeFolder(
            QStringLiteral("no bus, a runtime folder whose bus is another user's"), bare,
            QStringLiteral("another user's socket"));
    } else {
        qInfo("Not run as root: no session with another user's bus");
    }

    // Bus addresses whose first entries connect to nothing and whose last launches a bus: the
    // session's bus that has stopped, an abstract socket that nobody listens on, a network
    // port that takes no connection.
    const std::pair<QString, QString> failingBuses[] = {
        {QStringLiteral("unix:path=") + sessionBus, sessionBusAddress},
        {QStringLiteral("unix:abstract=morvalen-no-bus"),
         QStringLiteral("sun_path=@\"morvalen-no-bus\"")},
        {QStringLiteral("tcp:host=127.0.0.1,port=9"), QStringLiteral("sin_port=htons(9)")},
    };
    for (const auto &[address, connection] : failingBuses) {
        QProcessEnvironment failing = bare;
        failing.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       address + QStringLiteral(";autolaunch:"));
        traceWholeUse(QStringLiteral("a bus address of %1, then autolaunch:").arg(address), failing,
                      {connection});
    }
    // The accessibility bus, which Qt connects to instead of asking the session's bus.
    QProcessEnvironment accessibility = desktop;
    accessibility.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("autolaunch:"));
    traceWholeUse(QStringLiteral("a desktop whose accessibility bus is autolaunch:"), accessibility,
                  {sessionBusAddress});

    for (const QString &kind :
         {QStringLiteral("open to others"), QStringLiteral("a link"), QStringLiteral("a file")}) {
        traceWithForeignRuntimeFolder(QStringLiteral("a runtime folder that is ") + kind, bare,
                                      kind);
    }
    if (geteuid() == 0) {
        traceWithForeignRuntimeFolder(QStringLiteral("a runtime folder that is another user's"),
                                      bare, QStringLiteral("another user's"));
    }

    // Where nothing can be written in the home folder, whoever the user: /proc takes nothing.
    QProcessEnvironment readOnlyHome = bare;
    readOnlyHome.insert(QStringLiteral("HOME"), QStringLiteral("/proc"));
    traceWholeUse(QStringLiteral("no bus, no runtime folder, a home that takes nothing"),
                  readOnlyHome);
}

void tst_Safety::traceWithRuntimeFolder(const QString &session, QProcessEnvironment environment,
                                        const QString &bus)
{
    const QString folder = work.filePath(QStringLiteral("runtime with ") + bus);
    QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString busPath = folder + QStringLiteral("/bus");
    if (bus == QLatin1String("file")) {
        QFile file(busPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (bus == QLatin1String("another user's socket")) {
        constexpr uid_t nobody = 65534;
        QVERIFY(makeSocketFile(busPath));
        QCOMPARE(chown(QFile::encodeName(busPath).constData(), nobody, nobody), 0);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    traceWholeUse(session, environment);
}

void tst_Safety::traceWithForeignRuntimeFolder(const QString &session,
                                               QProcessEnvironment environment, const QString &kind)
{
    const QString folder = work.filePath(QStringLiteral("runtime ") + kind);
    const QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (kind == QLatin1String("a file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("a link")) {
        const QString target = folder + QStringLiteral(" target");
        QVERIFY(QDir().mkdir(target, privateFolder));
        QVERIFY(QFile::link(target, folder));
    } else {
        QVERIFY(QDir().mkdir(folder, privateFolder));
        if (kind == QLatin1String("open to others")) {
            QVERIFY(QFile::setPermissions(folder,
                                          privateFolder | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther));
        } else {
            constexpr uid_t nobody = 65534;
            QCOMPARE(chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
        }
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    traceWholeUse(session, environment);
}

// Start, Return opens the Results window and Alt+F4 closes it, twice, then Alt+F4 closes the
// main window and the program ends with exit code 0; every process it makes is traced.
void tst_Safety::traceWholeUse(const QString &session, QProcessEnvironment environment,
                               const QStringList &buses)
{
    if (QTest::currentTestFailed())
        return;
    // LeakSanitizer, in a sanitized build, cannot work in a traced process.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":detect_leaks=0"));
    // A temporary folder of its own, empty, so that what the program would make there is made
    // in every run, whatever an earlier program left in the system's.
    const QString traceFolder = work.filePath(session + QStringLiteral("/trace"));
    const QString temporaryFolder = work.filePath(session + QStringLiteral("/tmp"));
    QVERIFY(QDir().mkpath(traceFolder) && QDir().mkpath(temporaryFolder));
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);

    ProgramProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("strace"),
                  {QStringLiteral("--follow-forks"), QStringLiteral("--output-separately"),
                   QStringLiteral("--trace=%file,%network,%process"),
                   QStringLiteral("--output=") + traceFolder + QStringLiteral("/calls"),
                   programPath});
    QVERIFY2(program.waitForStarted(windowTimeoutMs), qPrintable(program.errorString()));

    QElapsedTimer sinceStart;
    sinceStart.start();
    WindowId mainWindow = 0;
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = display->visibleWindow(mainTitle)) != 0,
                             windowTimeoutMs);
    startTimes.insert(session, sinceStart.elapsed());
    busesOf.insert(session, buses);
    // Qt connects to the buses a second or three after the main window is shown.
    if (!buses.isEmpty())
        QTest::qWait(4000);
    for (int showing = 1; showing <= 2; ++showing) {
        QVERIFY(typeInto(*display, mainWindow, QStringLiteral("Return"), windowTimeoutMs));
        WindowId results = 0;
        QTRY_VERIFY_WITH_TIMEOUT((results = display->visibleWindow(resultsTitle)) != 0,
                                 windowTimeoutMs);
        QVERIFY(typeInto(*display, results, QStringLiteral("alt+F4"), windowTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(resultsTitle), WindowId(0),
                                  windowTimeoutMs);
    }
    QVERIFY(typeInto(*display, mainWindow, QStringLiteral("alt+F4"), windowTimeoutMs));
    const QString ended = howItEnded(program);
    QVERIFY2(ended == QLatin1String("exit code 0"),
             qPrintable(session + QStringLiteral(": ") + ended));

    standardErrors.insert(session, program.readAllStandardError());
    traces.insert(session, readTrace(traceFolder));
    QVERIFY2(!traces.value(session).isEmpty(), "strace recorded nothing");
}

void tst_Safety::sessionRows(const QString &leftOut) const
{
    QTest::addColumn<QString>("session");
    for (const QString &session : traces.keys()) {
        if (session != leftOut)
            QTest::newRow(qPrintable(session)) << session;
    }
}

const QList<SystemCall> &tst_Safety::trace() const
{
    QFETCH(QString, session);
    return *traces.find(session);
}

void tst_Safety::opensNoFileForWriting()
{
    const QList<SystemCall> openings = openingsForWriting(trace());
    QVERIFY2(openings.isEmpty(), listed(openings, "opened for writing").constData());
}

void tst_Safety::changesNoPath()
{
    const QList<SystemCall> changes = pathChanges(trace());
    QVERIFY2(changes.isEmpty(), listed(changes, "created, renamed or removed").constData());
}

void tst_Safety::connectsToTheDisplayAlone()
{
    QFETCH(QString, session);
    const QList<SystemCall> sockets =
        connectionsBeyondTheDisplay(trace(), server.displayNumber(), busesOf.value(session));
    QVERIFY2(sockets.isEmpty(), listed(sockets, "sockets beyond the X display").constData());
}

void tst_Safety::startsNoOtherProcess()
{
    const QList<SystemCall> processes = otherProcesses(trace());
    QVERIFY2(processes.isEmpty(), listed(processes, "other processes and programs").constData());
}

// Nothing is waited for that the session lacks. The margin takes in what strace and a busy
// machine add; a program that waits for a bus to be launched takes seconds more.
void tst_Safety::startsAsSoonAsOnADesktop()
{
    QFETCH(QString, session);
    const qint64 onADesktop = startTimes.value(desktopSession);
    const qint64 here = startTimes.value(session);
    QVERIFY2(here <= 2 * onADesktop + 1000,
             qPrintable(QStringLiteral("%1 ms to the main window, %2 ms on a desktop")
                            .arg(here)
                            .arg(onADesktop)));
}

// Whatever the session lacks, the program does without, and does not say so: Qt's warnings about
// a runtime folder or a bus it could not use are no concern of the user's.
void tst_Safety::saysNothing()
{
    QFETCH(QString, session);
    QCOMPARE(standardErrors.value(session), QByteArray());
}

void tst_Safety::copiesRunIndependently()
{
    std::array<ProgramProcess, 3> copies;
    std::array<WindowId, 3> mainWindows{};
    for (ProgramProcess &copy : copies) {
        copy.setProcessEnvironment(display->environment());
        copy.start(programPath, {});
        QVERIFY2(copy.waitForStarted(windowTimeoutMs), qPrintable(copy.errorString()));
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(
            (mainWindows[i] = display->visibleWindow(mainTitle, copies[i].processId())) != 0,
            windowTimeoutMs);
    }

    // The first copy shows its Results window, which holds up its own main window alone.
    QVERIFY(typeInto(*display, mainWindows[0], QStringLiteral("Return"), windowTimeoutMs));
    WindowId firstResults = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (firstResults = display->visibleWindow(resultsTitle, copies[0].processId())) != 0,
        windowTimeoutMs);

    // Closing the second copy's main window meanwhile ends that copy, and only that copy.
    QVERIFY(typeInto(*display, mainWindows[1], QStringLiteral("alt+F4"), windowTimeoutMs));
    QCOMPARE(howItEnded(copies[1]), QStringLiteral("exit code 0"));
    QCOMPARE(copies[0].state(), QProcess::Running);
    QCOMPARE(copies[2].state(), QProcess::Running);
    QCOMPARE(display->visibleWindow(mainTitle, copies[0].processId()), mainWindows[0]);
    QCOMPARE(display->visibleWindow(resultsTitle, copies[0].processId()), firstResults);
    QCOMPARE(display->visibleWindow(mainTitle, copies[2].processId()), mainWindows[2]);

    // The others then close as a copy on its own does.
    QVERIFY(typeInto(*display, firstResults, QStringLiteral("alt+F4"), windowTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(display->visibleWindow(resultsTitle, copies[0].processId()),
                              WindowId(0), windowTimeoutMs);
    QVERIFY(typeInto(*display, mainWindows[0], QStringLiteral("alt+F4"), windowTimeoutMs));
    QCOMPARE(howItEnded(copies[0]), QStringLiteral("exit code 0"));
    QVERIFY(typeInto(*display, mainWindows[2], QStringLiteral("alt+F4"), windowTimeoutMs));
    QCOMPARE(howItEnded(copies[2]), QStringLiteral("exit code 0"));
}

QTEST_GUILESS_MAIN(tst_Safety)
#include "tst_safety.moc"
