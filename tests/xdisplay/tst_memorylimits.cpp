// The program under a limit on its address space, on its data or on the user's processes, from
// far below what it needs to well above, on a screen of 100 % and of 200 %: at every limit it
// works, or it ends at once with exit code 1 and one line saying that memory ran out or that
// it cannot start its threads. It never hangs, never crashes and never says anything else.
#include "programondisplay.h"
#include "x11display.h"
#include "xserver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int timeoutMs = 20000;
constexpr qint64 kibibyte = 1024;

const QString programPath = QStringLiteral(MORVALEN_EXECUTABLE);
const QString mainTitle = QStringLiteral("Morvalen");
const QString resultsTitle = QStringLiteral("Results");
const QList<QByteArray> linesSayingWhy = {
    "morvalen: out of memory\n",
    "morvalen: cannot start the threads it needs: the limit on the user's processes or on "
    "memory is reached\n"};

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
// on processes binds a user without privileges alone, so under it the program runs as nobody.
class LimitedProgram : public ProgramProcess
{
public:
    // A limit of 0 is none.
    LimitedProgram(int resource, qint64 limit)
    {
        if (limit > 0) {
            setChildProcessModifier([resource, value = rlim_t(limit)] {
                const rlimit limited{value, value};
                setrlimit(resource, &limited);
                if (resource == RLIMIT_NPROC) {
                    constexpr uid_t nobody = 65534;
                    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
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

private:
    QProcessEnvironment environmentAt(int percent) const;
    // How a run under a limit ended, in words; empty when it ended in one of the two ways
    // allowed. A run that works is used as a person would: Return opens the Results window,
    // and Alt+F4 closes it and then the main window.
    QString runUnder(int resource, qint64 limit, int percent, bool *worked);
    WindowId waitForWindow(const QString &title, QProcess &program) const;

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
        const WindowId mainWindow = waitForWindow(mainTitle, program);
        QVERIFY(mainWindow);
        QVERIFY(typeInto(*display, mainWindow, QStringLiteral("Return"), timeoutMs));
        QVERIFY(waitForWindow(resultsTitle, program));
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
    QTest::addColumn<int>("percent");  // the screen's scale
    QTest::addColumn<int>("resource"); // RLIMIT_AS, RLIMIT_DATA or RLIMIT_NPROC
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

    const auto howItEnded = [&program]() -> QString {
        if (program.state() != QProcess::NotRunning && !program.waitForFinished(timeoutMs))
            return QStringLiteral("hung");
        const QByteArray said = program.readAllStandardError();
        if (program.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed, saying: ") + QString::fromLocal8Bit(said);
        if (program.exitCode() == 1 && linesSayingWhy.contains(said))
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
