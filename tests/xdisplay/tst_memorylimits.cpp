// The program under a limit on its address space, on its data or on the user's processes, from
// far below what it needs to well above, on a screen of 100 % and of 200 %, and under limits on
// open files and on the stack: at every limit it works, or it ends at once with exit code 1 and
// one line saying that memory ran out, that it cannot start its threads, or which limit is too
// low. It never hangs, never crashes and never says anything else; nor does it when no thread
// can be started any more once it runs.
#include "programondisplay.h"
#include "x11display.h"
#include "xserver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <grp.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int timeoutMs = 20000;
constexpr qint64 kibibyte = 1024;

const QString programPath = QStringLiteral(MORVALEN_EXECUTABLE);
const QString mainTitle = QStringLiteral("Morvalen");
const QString resultsTitle = QStringLiteral("Results");
// The one line a run may end with, besides working: what ran out, or which limit is too low.
const QRegularExpression lineSayingWhy(QStringLiteral(
    "^morvalen: (out of memory"
    "|cannot start the threads it needs: (the limit on the user's processes is reached"
    "|the memory for their stacks is not available)"
    "|the limit on (open files, \\d+,|the stack, \\d+ KiB,) is too low; it needs \\d+ "
    "(KiB )?\\(ulimit -[ns]\\))\n$"));

// The sizes that place the limits of the table, read off the program at work.
struct ProgramSizes
{
    qint64 loaded = 0;  // its executable and libraries, which the system maps before it runs
    qint64 working = 0; // all it holds with both windows shown
    qint64 data = 0;    // of that, its data: what the data limit counts
    qint64 threads = 0; // its threads, its own among them, with both windows shown
};

// A figure of /proc/PID/status, such as VmSize in KiB or Threads.
qint64 statusFigure(qint64 processId, const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The address space of the files mapped into the process: what loading it takes.
qint64 mappedFiles(qint64 processId)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    // start-end perms offset device inode path
    static const QRegularExpression mapping(
        QStringLiteral(R"(^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ [1-9]\d* +/)"));
    qint64 total = 0;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = mapping.match(QString::fromLatin1(line));
        if (match.hasMatch())
            total += match.captured(2).toLongLong(nullptr, 16)
                - match.captured(1).toLongLong(nullptr, 16);
    }
    return total;
}

// A program started under a limit; one still running when the test ends is killed. The limit
// on processes binds a user without privileges alone, so under it the program runs as nobody,
// or as another user of no account.
class LimitedProgram : public ProgramProcess
{
public:
    static constexpr uid_t nobody = 65534;

    // A limit of 0 is none.
    LimitedProgram(int resource, qint64 limit, uid_t user = nobody)
    {
        if (limit > 0) {
            setChildProcessModifier([resource, value = rlim_t(limit), user] {
                closeInheritedDescriptors();
                const rlimit limited{value, value};
                setrlimit(resource, &limited);
                if (resource == RLIMIT_NPROC) {
                    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
                        _exit(127);
                }
            });
        }
    }
};

} // namespace

class tst_MemoryLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void worksOrSaysWhyNot_data();
    void worksOrSaysWhyNot();
    void paintsWhenNoThreadCanStart_data();
    void paintsWhenNoThreadCanStart();
    void runsAsManyThreadsOnOneCore();

private:
    QProcessEnvironment environmentAt(int percent) const;
    // How a run under a limit ended, in words; empty when it ended in one of the two ways
    // allowed. A run that works is used as a person would: Return opens the Results window,
    // and Alt+F4 closes it and then the main window.
    QString runUnder(int resource, qint64 limit, int percent, bool *worked);
    // The same for a program that has started.
    QString useAsAPerson(QProcess &program, bool *worked);
    WindowId waitForWindow(const QString &title, QProcess &program) const;
    // Shows the main window and, with Return, the Results window; false where either does not show.
    [[nodiscard]] bool showBothWindows(QProcess &program) const;

    XServer server;
    std::optional<X11Display> display;
    // Where nobody can run the program from: a clone in root's home folder is out of its reach.
    QTemporaryDir nobodysFolder;
    QString nobodysProgram;
    QMap<int, ProgramSizes> sizesAt; // by screen scale, in per cent
};

void tst_MemoryLimits::initTestCase()
{
#ifdef MORVALEN_SANITIZED
    QSKIP("AddressSanitizer reserves terabytes of address space for itself");
#endif
    // Room for the main window at 200 %.
    QVERIFY2(server.start(QSize(2560, 1920)), qPrintable(server.errorString()));
    display.emplace(server.displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    if (geteuid() == 0) {
        QVERIFY2(nobodysFolder.isValid(), qPrintable(nobodysFolder.errorString()));
        nobodysProgram = nobodysFolder.filePath(QStringLiteral("morvalen"));
        const QFile::Permissions everyoneRuns = QFile::ReadOwner | QFile::WriteOwner
            | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther;
        QVERIFY(QFile::copy(programPath, nobodysProgram));
        QVERIFY(QFile::setPermissions(nobodysProgram, everyoneRuns));
        QVERIFY(QFile::setPermissions(nobodysFolder.path(), everyoneRuns));
    }

    for (const int percent : {100, 200}) {
        LimitedProgram program(RLIMIT_AS, 0);
        program.setProcessEnvironment(environmentAt(percent));
        program.start(programPath, {});
        QVERIFY2(program.waitForStarted(timeoutMs), qPrintable(program.errorString()));
        QVERIFY(showBothWindows(program));
        const ProgramSizes sizes{mappedFiles(program.processId()),
                                 statusFigure(program.processId(), "VmSize") * kibibyte,
                                 statusFigure(program.processId(), "VmData") * kibibyte,
                                 statusFigure(program.processId(), "Threads")};
        QVERIFY2(sizes.loaded > 0 && sizes.working > sizes.loaded && sizes.data > 0
                     && sizes.threads > 0,
                 "cannot read the program's sizes");
        qInfo("At %d %%, the program maps %lld MiB of files and holds %lld MiB, %lld MiB of it "
              "data, in %lld threads with both windows shown",
              percent, sizes.loaded / (kibibyte * kibibyte), sizes.working / (kibibyte * kibibyte),
              sizes.data / (kibibyte * kibibyte), sizes.threads);
        sizesAt.insert(percent, sizes);
    }
}

QProcessEnvironment tst_MemoryLimits::environmentAt(int percent) const
{
    QProcessEnvironment environment = display->environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(percent / 100.0));
    return environment;
}

void tst_MemoryLimits::worksOrSaysWhyNot_data()
{
    QTest::addColumn<int>("percent"); // the screen's scale
    // RLIMIT_AS, RLIMIT_DATA, RLIMIT_NPROC, RLIMIT_NOFILE or RLIMIT_STACK
    QTest::addColumn<int>("resource");
    QTest::addColumn<qint64>("limit"); // 0: none
    QTest::addColumn<bool>("mustWork");
    QTest::addColumn<bool>("mustSayWhyNot");

    for (auto at = sizesAt.cbegin(); at != sizesAt.cend(); ++at) {
        const int percent = at.key();
        const ProgramSizes sizes = at.value();
        const auto row = [percent](const char *what, int resource, qint64 limit, bool mustWork,
                                   bool mustSay) {
            QTest::addRow("%d %%, %s", percent, what)
                << percent << resource << limit << mustWork << mustSay;
        };
        // Below what its files take, the system cannot load the program at all.
        const auto between = [&sizes](double share) {
            return qint64(sizes.loaded + share * (sizes.working - sizes.loaded));
        };
        row("just above what loading takes", RLIMIT_AS, between(0.05), false, true);
        row("a quarter of the way to its working size", RLIMIT_AS, between(0.25), false, true);
        row("half of the way", RLIMIT_AS, between(0.5), false, true);
        row("three quarters of the way", RLIMIT_AS, between(0.75), false, false);
        row("just below its working size", RLIMIT_AS, between(0.95), false, false);
        row("its working size", RLIMIT_AS, sizes.working, false, false);
        row("a quarter above", RLIMIT_AS, sizes.working * 5 / 4, false, false);
        row("half as much again", RLIMIT_AS, sizes.working * 3 / 2, false, false);
        row("three times its working size", RLIMIT_AS, sizes.working * 3, true, false);
        row("no limit", RLIMIT_AS, 0, true, false);

        // Data takes in the threads' stacks: a thread that cannot have one is not started.
        row("a quarter of its data", RLIMIT_DATA, sizes.data / 4, false, true);
        row("half of its data", RLIMIT_DATA, sizes.data / 2, false, false);
        row("three quarters of its data", RLIMIT_DATA, sizes.data * 3 / 4, false, false);
        row("its data", RLIMIT_DATA, sizes.data, false, false);
        row("three times its data", RLIMIT_DATA, sizes.data * 3, true, false);

        row("one process, its own thread alone", RLIMIT_NPROC, 1, false, true);
        row("two threads", RLIMIT_NPROC, 2, false, false);
        row("three threads", RLIMIT_NPROC, 3, false, false);
        row("four threads", RLIMIT_NPROC, 4, false, false);
        row("one thread fewer than it runs", RLIMIT_NPROC, sizes.threads - 1, false, false);
        row("twice the threads it runs", RLIMIT_NPROC, sizes.threads * 2, true, false);

        if (percent != 100)
            continue;
        // Below 9 open files Qt does not start. The system needs one to load the program besides
        // standard input, output and error.
        row("5 open files", RLIMIT_NOFILE, 5, false, true);
        row("6 open files", RLIMIT_NOFILE, 6, false, true);
        row("8 open files", RLIMIT_NOFILE, 8, false, true);
        row("64 open files", RLIMIT_NOFILE, 64, true, false);
        row("a stack of 64 KiB", RLIMIT_STACK, 64 * kibibyte, false, true);
        row("a stack of 1 MiB", RLIMIT_STACK, 1024 * kibibyte, true, false);
    }
}

void tst_MemoryLimits::worksOrSaysWhyNot()
{
    QFETCH(int, percent);
    QFETCH(int, resource);
    QFETCH(qint64, limit);
    QFETCH(bool, mustWork);
    QFETCH(bool, mustSayWhyNot);
    if (limit > 0 && resource != RLIMIT_NPROC)
        qInfo("limit: %lld MiB", limit / (kibibyte * kibibyte));
    if (resource == RLIMIT_NPROC && geteuid() != 0)
        QSKIP("The limit binds only a user with no other processes: running as nobody takes root");

    bool worked = false;
    const QString fault = runUnder(resource, limit, percent, &worked);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (mustWork)
        QVERIFY2(worked, "said why it could not work with room to spare");
    if (mustSayWhyNot)
        QVERIFY2(!worked, "worked where it cannot have had what it needs");
}

QString tst_MemoryLimits::runUnder(int resource, qint64 limit, int percent, bool *worked)
{
    LimitedProgram program(resource, limit);
    program.setProcessEnvironment(environmentAt(percent));
    if (resource == RLIMIT_NPROC) {
        program.setWorkingDirectory(nobodysFolder.path());
        program.start(nobodysProgram, {});
    } else {
        program.start(programPath, {});
    }
    if (!program.waitForStarted(timeoutMs))
        return program.errorString();
    return useAsAPerson(program, worked);
}

QString tst_MemoryLimits::useAsAPerson(QProcess &program, bool *worked)
{
    const auto howItEnded = [&program]() -> QString {
        if (program.state() != QProcess::NotRunning && !program.waitForFinished(timeoutMs))
            return QStringLiteral("hung");
        const QByteArray said = program.readAllStandardError();
        if (program.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed, saying: ") + QString::fromLocal8Bit(said);
        if (program.exitCode() == 1 && lineSayingWhy.match(QString::fromLocal8Bit(said)).hasMatch())
            return {};
        return QStringLiteral("exit code %1, saying: %2")
            .arg(program.exitCode())
            .arg(QString::fromLocal8Bit(said));
    };

    const WindowId mainWindow = waitForWindow(mainTitle, program);
    if (!mainWindow)
        return howItEnded();
    if (!typeInto(*display, mainWindow, QStringLiteral("Return"), timeoutMs))
        return QStringLiteral("the main window could not be made active");
    const WindowId results = waitForWindow(resultsTitle, program);
    if (!results)
        return howItEnded();
    if (!typeInto(*display, results, QStringLiteral("alt+F4"), timeoutMs)
        || !QTest::qWaitFor(
            [&] { return display->visibleWindow(resultsTitle, program.processId()) == 0; },
            timeoutMs))
        return QStringLiteral("the Results window did not close");
    if (!typeInto(*display, mainWindow, QStringLiteral("alt+F4"), timeoutMs)
        || !program.waitForFinished(timeoutMs))
        return QStringLiteral("the main window did not end the program");
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return QStringLiteral("ended with exit code %1 after working").arg(program.exitCode());
    *worked = true;
    return {};
}

void tst_MemoryLimits::paintsWhenNoThreadCanStart_data()
{
    QTest::addColumn<int>("percent");
    // Each picture shown as it is drawn, and each resampled.
    QTest::newRow("100 %") << 100;
    QTest::newRow("150 %") << 150;
}

// Once the program runs, the user's processes reach their limit and no thread can start any
// more. Qt's pool of painting threads lets each of its threads go after 30 s idle; the program
// paints on regardless, on its own thread.
void tst_MemoryLimits::paintsWhenNoThreadCanStart()
{
    if (geteuid() != 0)
        QSKIP("The limit binds only a user with no other processes: running as nobody takes root");
    QFETCH(int, percent);
    // A user of its own, whose processes the test alone counts: room for the program to start,
    // and for a few more.
    constexpr uid_t user = 47263;
    qint64 mostThreads = 0;
    for (const ProgramSizes &sizes : std::as_const(sizesAt))
        mostThreads = std::max(mostThreads, sizes.threads);
    const int limit = int(mostThreads) + 4;
    LimitedProgram program(RLIMIT_NPROC, limit, user);
    program.setProcessEnvironment(environmentAt(percent));
    program.setWorkingDirectory(nobodysFolder.path());
    program.start(nobodysProgram, {});
    QVERIFY2(program.waitForStarted(timeoutMs), qPrintable(program.errorString()));
    QVERIFY(waitForWindow(mainTitle, program));
    QTest::qWait(33000);
    // Other processes of the user's then take up what room is left, until the limit refuses one.
    std::vector<std::unique_ptr<LimitedProgram>> others;
    bool atTheLimit = false;
    while (!atTheLimit && others.size() < std::size_t(limit)) {
        others.push_back(std::make_unique<LimitedProgram>(RLIMIT_NPROC, limit, user));
        others.back()->start(QStringLiteral("sleep"), {QStringLiteral("600")});
        atTheLimit = !others.back()->waitForStarted(timeoutMs);
    }
    QVERIFY2(atTheLimit, "the user's processes did not reach their limit");
    bool worked = false;
    const QString fault = useAsAPerson(program, &worked);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(worked);
}

bool tst_MemoryLimits::showBothWindows(QProcess &program) const
{
    const WindowId mainWindow = waitForWindow(mainTitle, program);
    return mainWindow && typeInto(*display, mainWindow, QStringLiteral("Return"), timeoutMs)
        && waitForWindow(resultsTitle, program);
}

// The threads the program needs are the same few whatever the machine: a pool of painting threads
// as large as the machine's cores would need more of the user's processes, and more memory for
// their stacks, the larger the machine.
void tst_MemoryLimits::runsAsManyThreadsOnOneCore()
{
    ProgramProcess program;
    program.setChildProcessModifier([] {
        closeInheritedDescriptors();
        cpu_set_t firstCore;
        CPU_ZERO(&firstCore);
        CPU_SET(0, &firstCore);
        sched_setaffinity(0, sizeof firstCore, &firstCore);
    });
    program.setProcessEnvironment(environmentAt(100));
    program.start(programPath, {});
    QVERIFY2(program.waitForStarted(timeoutMs), qPrintable(program.errorString()));
    QVERIFY(showBothWindows(program));
    QCOMPARE(statusFigure(program.processId(), "Threads"), sizesAt.value(100).threads);
}

// The visible window of the program with this title; 0 once the program has ended, or when
// none shows in time.
WindowId tst_MemoryLimits::waitForWindow(const QString &title, QProcess &program) const
{
    WindowId window = 0;
    const bool shownOrEnded = QTest::qWaitFor(
        [&] {
            if (program.state() == QProcess::NotRunning)
                return true;
            window = display->visibleWindow(title, program.processId());
            return window != 0;
        },
        timeoutMs);
    return shownOrEnded && program.state() != QProcess::NotRunning ? window : 0;
}

QTEST_GUILESS_MAIN(tst_MemoryLimits)
#include "tst_memorylimits.moc"
