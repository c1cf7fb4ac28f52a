// The program typed into through an input method whose daemon ends while the program runs, and
// starts again, as a desktop restarts it after a change of its settings: the daemon on the
// session's own bus, the keys through the X server, and the field's text read back as a screen
// reader reads it.
#include "processes.h"
#include "programondisplay.h"
#include "screenreader.h"
#include "windowdefinitions.h"
#include "x11display.h"
#include "xserver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;

const QString ibusDaemon = u"ibus-daemon"_s;
// The daemon alone, without the panel, settings and emoji programs it would start.
const QStringList ibusArguments{u"--single"_s, u"--panel=disable"_s, u"--emoji-extension=disable"_s,
                                u"--config=disable"_s};
// ibus's daemon starts without an engine, and passes every key on as it is: the engine of the
// keyboard's own layout is chosen, as a desktop chooses the one its user set, with its dead keys.
const QStringList ibusEngine{u"ibus"_s, u"engine"_s, u"xkb:us::eng"_s};
const QString fcitxDaemon = u"fcitx5"_s;
// The name each daemon takes on the session bus while it serves its clients.
const QString ibusName = u"org.freedesktop.IBus"_s;
const QString fcitxName = u"org.fcitx.Fcitx5"_s;

} // namespace

class tst_InputMethod : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void keysReachTheFieldWhileTheDaemonIsAway_data();
    void keysReachTheFieldWhileTheDaemonIsAway();

private:
    [[nodiscard]] bool startDaemon(const QString &program, const QStringList &arguments,
                                   const QString &busName, const QStringList &engineCommand);
    [[nodiscard]] bool stopDaemon(const QString &busName);
    [[nodiscard]] bool hasOwner(const QString &busName) const;
    // The field as the screen reader finds it in the program's main window; not valid when it
    // finds none in time.
    AccessibleObject fieldAsRead(const QString &field) const;
    // The field's text: an entry's own, the selector's the name it is read by.
    QString textOf(const QString &field, const AccessibleObject &object) const;

    XServer server;
    std::optional<X11Display> display;
    QTemporaryDir home;
    ScreenReaderSession screenReader;
    // A runtime folder, a home of the test's own where the daemons keep their settings and
    // ibus writes where its bus is, and the session bus, as a desktop gives its programs.
    QProcessEnvironment desktopSession;
    QDBusConnection sessionBus{QString()};
    QProcess daemon;
    ProgramProcess program;
};

void tst_InputMethod::initTestCase()
{
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    display.emplace(server.displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);

    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkpath(u"runtime"_s));
    QVERIFY(QFile::setPermissions(home.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    desktopSession = display->environment();
    desktopSession.insert(u"HOME"_s, home.path());
    desktopSession.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u".config"_s));
    desktopSession.insert(u"XDG_CACHE_HOME"_s, home.filePath(u".cache"_s));
    desktopSession.insert(u"XDG_DATA_HOME"_s, home.filePath(u".local/share"_s));
    desktopSession.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"runtime"_s));
    QVERIFY2(screenReader.start(desktopSession), qPrintable(screenReader.errorString()));
    desktopSession.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, screenReader.sessionBusAddress());
    sessionBus = QDBusConnection::connectToBus(screenReader.sessionBusAddress(),
                                               u"input method test's session bus"_s);
    QVERIFY(sessionBus.isConnected());
}

void tst_InputMethod::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(sessionBus.name());
}

void tst_InputMethod::cleanup()
{
    program.kill();
    program.waitForFinished();
    stopProcess(daemon, timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(display->clientWindows().isEmpty(), timeoutMs);
}

void tst_InputMethod::keysReachTheFieldWhileTheDaemonIsAway_data()
{
    QTest::addColumn<QString>("daemonProgram");
    QTest::addColumn<QStringList>("daemonArguments");
    QTest::addColumn<QString>("busName");
    QTest::addColumn<QStringList>("engineCommand");
    QTest::addColumn<QString>("module"); // QT_IM_MODULE
    QTest::addColumn<QString>("field");
    // clang-format off
    QTest::newRow("ibus, an entry")
        << ibusDaemon << ibusArguments << ibusName << ibusEngine << "ibus" << "Edit1";
    QTest::newRow("ibus, the selector")
        << ibusDaemon << ibusArguments << ibusName << ibusEngine << "ibus" << "ComboBox1";
    QTest::newRow("fcitx5, an entry")
        << fcitxDaemon << QStringList() << fcitxName << QStringList() << "fcitx" << "Edit1";
    QTest::newRow("fcitx5, the selector")
        << fcitxDaemon << QStringList() << fcitxName << QStringList() << "fcitx" << "ComboBox1";
    // fcitx5 serves ibus's clients too, under ibus's name.
    QTest::newRow("fcitx5 through Qt's ibus module, an entry")
        << fcitxDaemon << QStringList() << ibusName << QStringList() << "ibus" << "Edit1";
    // clang-format on
}

// Typed while the daemon runs, once it has ended, and once it is back. A dead key and a letter
// make one letter only through the input method, which takes them up again once it is back.
void tst_InputMethod::keysReachTheFieldWhileTheDaemonIsAway()
{
    QFETCH(QString, daemonProgram);
    QFETCH(QStringList, daemonArguments);
    QFETCH(QString, busName);
    QFETCH(QStringList, engineCommand);
    QFETCH(QString, module);
    QFETCH(QString, field);

    QVERIFY2(startDaemon(daemonProgram, daemonArguments, busName, engineCommand),
             qPrintable(daemonProgram + u" did not take its name on the session bus"_s));
    QProcessEnvironment environment = desktopSession;
    environment.insert(u"QT_IM_MODULE"_s, module);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    WindowId window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (window = display->visibleWindow(u"Morvalen"_s, program.processId())) != 0, timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(display->activeWindow(), window, timeoutMs);
    const AccessibleObject object = fieldAsRead(field);
    QVERIFY2(object.isValid(), "the field did not reach the screen reader");

    display->click(window, definedPlace(definedControl(Form1Definition, field)).center());
    const QStringList accentedE{u"dead_acute"_s, u"e"_s};
    display->pressKeys({u"ctrl+a"_s});
    display->pressKeys(accentedE);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(field, object), u"\u00e9"_s, timeoutMs);

    QVERIFY2(stopDaemon(busName), qPrintable(daemonProgram + u" did not end"_s));
    display->type(u"12"_s);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(field, object), u"\u00e912"_s, timeoutMs);

    QVERIFY2(startDaemon(daemonProgram, daemonArguments, busName, engineCommand),
             qPrintable(daemonProgram + u" did not come back on the session bus"_s));
    display->type(u"34"_s);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(field, object), u"\u00e91234"_s, timeoutMs);
    // Qt connects to the daemon again a moment after it is back; until then a dead key makes
    // nothing and its letter comes alone, but no letter is lost.
    QString text = textOf(field, object);
    for (const QDeadlineTimer deadline(timeoutMs);
         !text.endsWith(u"\u00e9"_s) && !deadline.hasExpired();) {
        display->pressKeys(accentedE);
        const QString before = std::exchange(text, QString());
        QVERIFY(QTest::qWaitFor(
            [&] { return (text = textOf(field, object)).size() == before.size() + 1; }, timeoutMs));
        QCOMPARE(text.chopped(1), before);
    }
    QVERIFY2(text.endsWith(u"\u00e9"_s), "the input method was not taken up again");
}

bool tst_InputMethod::startDaemon(const QString &program, const QStringList &arguments,
                                  const QString &busName, const QStringList &engineCommand)
{
    daemon.setProcessEnvironment(desktopSession);
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(program, arguments);
    if (!daemon.waitForStarted() || !QTest::qWaitFor([&] { return hasOwner(busName); }, timeoutMs))
        return false;
    if (engineCommand.isEmpty())
        return true;
    QProcess engine;
    engine.setProcessEnvironment(desktopSession);
    engine.start(engineCommand.constFirst(), engineCommand.mid(1));
    return engine.waitForFinished(timeoutMs) && engine.exitCode() == 0;
}

bool tst_InputMethod::stopDaemon(const QString &busName)
{
    stopProcess(daemon, timeoutMs);
    return QTest::qWaitFor([&] { return !hasOwner(busName); }, timeoutMs);
}

bool tst_InputMethod::hasOwner(const QString &busName) const
{
    return sessionBus.interface()->isServiceRegistered(busName).value();
}

AccessibleObject tst_InputMethod::fieldAsRead(const QString &field) const
{
    // A selector is read by its text, an entry by its label's.
    const bool selector = field.startsWith(u"ComboBox"_s);
    const AccessibleRole role = selector ? AccessibleRole::ComboBox : AccessibleRole::Text;
    const QString name = selector ? u"Rough Opening"_s : u"Width (in inches)*"_s;
    AccessibleObject found;
    const bool read = QTest::qWaitFor(
        [&] {
            const AccessibleObject window = screenReader.window(program.processId(), u"Morvalen"_s);
            for (const AccessibleObject &object : screenReader.descendants(window, role)) {
                if (screenReader.name(object) == name)
                    found = object;
            }
            return found.isValid();
        },
        timeoutMs);
    return read ? found : AccessibleObject();
}

QString tst_InputMethod::textOf(const QString &field, const AccessibleObject &object) const
{
    return field.startsWith(u"ComboBox"_s) ? screenReader.name(object) : screenReader.text(object);
}

QTEST_GUILESS_MAIN(tst_InputMethod)
#include "tst_inputmethod.moc"
