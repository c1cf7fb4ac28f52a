// What the program changes in its own environment before Qt starts, over a table of sessions.
#include "Session.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// "NAME=value" sets a variable, "-NAME" removes it.
QStringList described(const QList<TEnvironmentChange> &changes)
{
    QStringList described;
    for (const TEnvironmentChange &change : changes) {
        // The optional value tells removing a variable from emptying it: a change to an empty
        // value reads "NAME=", and one without a value reads "-NAME". The list keeps the order of
        // the changes, so the comparison in compareChanges also fails on the right changes in the
        // wrong order.
        described << (change.value ? QString::fromUtf8(change.name + '=' + *change.value)
                                   : QStringLiteral("-") + QString::fromUtf8(change.name));
    }
    return described;
}

// Splits at the first '=' alone, since a value may hold more of them:
// "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus" gives the value
// "unix:path=/run/user/1000/bus". An entry that ends in '=' sets its variable to an empty value,
// which some rows need to differ from an unset one.
QProcessEnvironment environmentOf(const QStringList &variables)
{
    // Starts out empty instead of from the system's environment, so the session the tests run in
    // has no say in the results.
    QProcessEnvironment environment;
    for (const QString &variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    return environment;
}

// Shared by the two tables of changes. Call it before the first row: the order of the columns is
// the order in which a row streams its values, and compareChanges fetches them by these names.
void addColumns()
{
    QTest::addColumn<QStringList>("environment");
    // The paths on disk: "PATH (socket)" is a socket of the user's, "PATH (private folder)" a
    // folder of the user's alone, "PATH (file)" a regular file; any other is something else.
    QTest::addColumn<QStringList>("existing");
    // The changes in the form and order that described() gives them; an empty list means the
    // environment is left alone.
    QTest::addColumn<QStringList>("changes");
}

// Stands in for the look at the disk. The suffixes of the table are tried first; a path listed
// bare or with another note, such as "(pipe)" or "(another user's folder)", is SomethingElse, and
// one not listed is Nothing. A silent socket is the user's socket here as well, as its kind does
// not tell whether something answers.
TPathKind kindIn(const QStringList &existing, const QString &path)
{
    // clang-format off
    const std::pair<const char *, TPathKind> kinds[] = {
        {" (socket)",         TPathKind::UsersSocket},
        {" (silent socket)",  TPathKind::UsersSocket},
        {" (private folder)", TPathKind::UsersPrivateFolder},
        {" (file)",           TPathKind::RegularFile},
    };
    // clang-format on
    for (const auto &[suffix, kind] : kinds) {
        // Compares whole entries, so asking for "/run/user/1000" does not find "/run/user/1000/bus
        // (socket)".
        if (existing.contains(path + QLatin1String(suffix)))
            return kind;
    }
    // The space after the path keeps a folder from being found through what lies in it: with
    // "/run/user/1000/bus (socket)" alone in the list, "/run/user/1000" is Nothing. A row that
    // needs the folder must list it too.
    const bool other = std::any_of(existing.begin(), existing.end(), [&](const QString &one) {
        return one == path || one.startsWith(path + QLatin1Char(' '));
    });
    return other ? TPathKind::SomethingElse : TPathKind::Nothing;
}

// A compositor answers at its socket unless it is a silent one.
bool answersIn(const QStringList &existing, const QString &socket)
{
    // True as well for a path that is missing or no socket, so this answer means something only
    // together with the kind that kindIn gives.
    return !existing.contains(socket + QLatin1String(" (silent socket)"));
}

// What the rule changes in the environment of the current row.
template <class Rule>
void compareChanges(Rule rule)
{
    // The names and types fetched here must be those of addColumns.
    QFETCH(QStringList, environment);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, changes);
    const auto probe = [&existing](const QString &path) { return kindIn(existing, path); };
    const auto answers = [&existing](const QString &socket) { return answersIn(existing, socket); };
    // The rule gets its environment and its view of the disk as arguments, so a row needs no real
    // sockets or folders. QCOMPARE returns from this helper alone on a failure, not from the test
    // that called it, which is why it comes last.
    QCOMPARE(described(rule(environmentOf(environment), probe, answers)), changes);
}

} // namespace

// Qt Test runs a slot ending in _data first to fill the table, then the slot of the same name
// without the ending once for each row. The two names must stay in step.
class tst_Session : public QObject
{
    Q_OBJECT
private slots:
    void sessionChanges_data();
    void sessionChanges();
    void startChanges_data();
    void startChanges();
    void sessionRefusal_data();
    void sessionRefusal();
    void waylandRefusal_data();
    void waylandRefusal();
};

void tst_Session::sessionChanges_data()
{
    addColumns();
    // Rows about something else carry this address and its socket, so that the bus adds no change
    // of its own. In the same way "QT_QPA_PLATFORM=xcb" keeps the platform out of the rows about
    // buses and files.
    const QString bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus";
    const QString busSocket = "/run/user/1000/bus (socket)";
    const QString runtime = "XDG_RUNTIME_DIR=/run/user/1000";
    // What a row expects when its session bus address has no usable entry left.
    const QString none = "DBUS_SESSION_BUS_ADDRESS=disabled:";
    // clang-format off
    QTest::newRow("X display on a Wayland desktop: X11 asked for")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", bus}
        << QStringList{busSocket} << QStringList{"QT_QPA_PLATFORM=xcb"};
    // No compositor exists in this row, yet Wayland stays: asked for alone, it has nothing to fall
    // back on, and it is waylandRefusal that turns such a start down.
    QTest::newRow("a platform the user chose is kept")
        << QStringList{"DISPLAY=:0", "QT_QPA_PLATFORM=wayland", bus}
        << QStringList{busSocket} << QStringList();
    // The socket is looked for at the runtime folder joined with WAYLAND_DISPLAY, here
    // /run/user/1000/wayland-0.
    QTest::newRow("no X display, a compositor: Qt's choice kept")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", runtime, bus}
        << QStringList{"/run/user/1000 (private folder)", "/run/user/1000/wayland-0 (socket)", busSocket}
        << QStringList();
    QTest::newRow("no X display, no compositor: X11 rather than Wayland first")
        << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", runtime, bus}
        << QStringList{"/run/user/1000 (private folder)", busSocket} << QStringList{"QT_QPA_PLATFORM=xcb"};
    // Differs from the row with a working compositor in the silent socket alone, so it fails if
    // the rule looks at the kind of the path and does not ask for an answer.
    QTest::newRow("no X display, a compositor that does not answer: X11")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", runtime, bus}
        << QStringList{"/run/user/1000 (private folder)", "/run/user/1000/wayland-0 (silent socket)", busSocket}
        << QStringList{"QT_QPA_PLATFORM=xcb"};
    // A WAYLAND_DISPLAY that is an absolute path is taken as it stands, and needs no runtime
    // folder.
    QTest::newRow("Wayland then X11, a compositor that does not answer: X11 alone")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=/tmp/compositor", bus}
        << QStringList{"/tmp/compositor (silent socket)", busSocket} << QStringList{"QT_QPA_PLATFORM=xcb"};
    QTest::newRow("Wayland then X11, no compositor: X11 alone")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", runtime, bus}
        << QStringList{"/run/user/1000 (private folder)", busSocket} << QStringList{"QT_QPA_PLATFORM=xcb"};
    // Entries are parted by ';', and what follows a ':' is an option of the platform, so
    // "wayland:option" counts as Wayland just as "wayland-egl" does. Two of the four entries are
    // left.
    QTest::newRow("every Wayland kind dropped, the rest in order")
        << QStringList{"QT_QPA_PLATFORM=wayland-egl;offscreen;wayland:option;xcb", bus}
        << QStringList{busSocket} << QStringList{"QT_QPA_PLATFORM=offscreen;xcb"};
    QTest::newRow("Wayland then X11, a compositor: kept")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=/tmp/compositor", bus}
        << QStringList{"/tmp/compositor (socket)", busSocket} << QStringList();
    // WAYLAND_SOCKET holds the number of a descriptor that is already open, so there is no path to
    // look at.
    QTest::newRow("Wayland then X11, a compositor's socket handed over: kept")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_SOCKET=5", bus}
        << QStringList{busSocket} << QStringList();
    // The socket itself is listed as the user's; it is the folder, SomethingElse to the probe,
    // that rules it out.
    QTest::newRow("Wayland then X11, a compositor of a runtime folder not the user's: X11 alone")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "XDG_RUNTIME_DIR=/run/user/1001", bus}
        << QStringList{"/run/user/1001 (another user's folder)", "/run/user/1001/wayland-0 (socket)", busSocket}
        << QStringList{"QT_QPA_PLATFORM=xcb"};
    // The folder is listed bare and so is not known to be private, which would rule out a
    // compositor in it. For the bus it is enough that the socket is the user's. The address stays
    // unset, as D-Bus clients look for "bus" in the runtime folder by themselves.
    QTest::newRow("a bus in the runtime folder, without an address: used")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000", busSocket} << QStringList();
    QTest::newRow("a runtime folder without a bus: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000"} << QStringList{none};
    // Two changes at once, and their order counts: the platform first, then the bus.
    QTest::newRow("no bus and no runtime folder: none launched")
        << QStringList{"DISPLAY=localhost:10.0"} << QStringList()
        << QStringList{"QT_QPA_PLATFORM=xcb", none};
    QTest::newRow("autolaunch address, no runtime folder: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=autolaunch:"}
        << QStringList() << QStringList{none};
    QTest::newRow("bus in the runtime folder is a file: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000", "/run/user/1000/bus (file)"} << QStringList{none};
    QTest::newRow("bus in the runtime folder is another user's: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000", "/run/user/1000/bus (another user's socket)"}
        << QStringList{none};
    // A set address is held to the same test as the bus found in the runtime folder: its socket
    // must be the user's.
    QTest::newRow("address of another user's bus, as after sudo -E: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime, bus}
        << QStringList{"/run/user/1000", "/run/user/1000/bus (another user's socket)"}
        << QStringList{none};
    QTest::newRow("address of a socket that is missing: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus} << QStringList() << QStringList{none};
    // The entries between ';' are judged one by one. /tmp/gone is not on the disk and autolaunch
    // would start a bus, so of three entries the middle one is left, written back as the whole
    // address.
    QTest::newRow("a missing socket and autolaunch around the bus: the bus alone")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/gone;unix:path=/run/user/1000/bus;autolaunch:"}
        << QStringList{busSocket} << QStringList{bus};
    QTest::newRow("autolaunch ahead of the bus: the bus alone")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=autolaunch:;unix:path=/run/user/1000/bus"}
        << QStringList{busSocket} << QStringList{bus};
    // The probe's kind is enough to keep an entry of the bus: a socket of the user's stays even if
    // nothing listens there. Autolaunch must go, since a client tries the entries in turn and
    // would reach it after the first one fails.
    QTest::newRow("a stale socket of the user's ahead of autolaunch: autolaunch dropped")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/stale;autolaunch:"}
        << QStringList{"/tmp/stale (socket)"}
        << QStringList{"DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/stale"};
    // An abstract socket has no file, so there is nothing to probe: the entry is kept although the
    // row lists no paths. The network address below is kept in the same way.
    QTest::newRow("an abstract socket ahead of autolaunch: autolaunch dropped")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=unix:abstract=x;autolaunch:"}
        << QStringList() << QStringList{"DBUS_SESSION_BUS_ADDRESS=unix:abstract=x"};
    QTest::newRow("a network address ahead of autolaunch: autolaunch dropped")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=tcp:host=127.0.0.1,port=9;autolaunch:"}
        << QStringList() << QStringList{"DBUS_SESSION_BUS_ADDRESS=tcp:host=127.0.0.1,port=9"};
    // The first and third entries must come out in their old order, as a client tries them in that
    // order.
    QTest::newRow("autolaunch between two entries: dropped, the order kept")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=nonce-tcp:host=a,port=1,noncefile=/tmp/n;autolaunch:;unix:abstract=y"}
        << QStringList()
        << QStringList{"DBUS_SESSION_BUS_ADDRESS=nonce-tcp:host=a,port=1,noncefile=/tmp/n;unix:abstract=y"};
    // A unixexec address makes the client run the named program, which is a launch under another
    // name. With no other entry left, the bus is disabled.
    QTest::newRow("a program run for a bus: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=unixexec:path=/usr/bin/dbus-daemon,argv1=--session"}
        << QStringList() << QStringList{none};
    // In D-Bus, tmpdir is for a server that picks its own socket name; a client cannot connect to
    // it.
    QTest::newRow("an address to listen on: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=unix:tmpdir=/tmp"}
        << QStringList() << QStringList{none};
    // The entries are sifted as for the session bus, but when none is left the variable is
    // removed, not set to "disabled:".
    QTest::newRow("accessibility bus that autolaunches: left to the session bus")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus, "AT_SPI_BUS_ADDRESS=autolaunch:"}
        << QStringList{busSocket} << QStringList{"-AT_SPI_BUS_ADDRESS"};
    QTest::newRow("accessibility bus ahead of autolaunch: autolaunch dropped")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus,
                       "AT_SPI_BUS_ADDRESS=unix:path=/run/user/1000/at-spi/bus;autolaunch:"}
        << QStringList{busSocket, "/run/user/1000/at-spi/bus (socket)"}
        << QStringList{"AT_SPI_BUS_ADDRESS=unix:path=/run/user/1000/at-spi/bus"};
    QTest::newRow("accessibility bus of another user's: left to the session bus")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus,
                       "AT_SPI_BUS_ADDRESS=unix:path=/run/user/0/at-spi/bus"}
        << QStringList{busSocket, "/run/user/0/at-spi/bus (another user's socket)"}
        << QStringList{"-AT_SPI_BUS_ADDRESS"};
    QTest::newRow("accessibility bus that only connects: kept")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus, "AT_SPI_BUS_ADDRESS=unix:abstract=/tmp/dbus-a"}
        << QStringList{busSocket} << QStringList();
    // A pipe or folder is SomethingElse to the probe, and opening a pipe to read can wait for a
    // writer without end. XAUTHORITY is pointed at /dev/null where the others are removed: with it
    // unset, an X client would turn to .Xauthority in the home folder.
    QTest::newRow("files to read that are pipes or folders: not read")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus, "XAUTHORITY=/tmp/a", "QT_LOGGING_CONF=/tmp/l",
                       "FONTCONFIG_FILE=/tmp/f"}
        << QStringList{busSocket, "/tmp/a (pipe)", "/tmp/l (pipe)", "/tmp/f (folder)"}
        << QStringList{"XAUTHORITY=/dev/null", "-QT_LOGGING_CONF", "-FONTCONFIG_FILE"};
    // /tmp/l is left out of the list on purpose: a missing file is Nothing to the probe, and its
    // variable is kept like those of regular files.
    QTest::newRow("files to read that are regular files or missing: read")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus, "XAUTHORITY=/tmp/a", "QT_LOGGING_CONF=/tmp/l",
                       "FONTCONFIG_FILE=/tmp/f"}
        << QStringList{busSocket, "/tmp/a (file)", "/tmp/f (file)"} << QStringList();
    // The path is unescaped before it is looked up: "/tmp/my%20bus" is found as "/tmp/my bus", and
    // the guid after the comma is no part of it. The variable keeps its escaped form, as nothing
    // is changed.
    QTest::newRow("escaped path, with a guid: used")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/my%20bus,guid=0123abcd"}
        << QStringList{"/tmp/my bus (socket)"} << QStringList();
    QTest::newRow("abstract socket: used, as nothing is launched for it")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=unix:abstract=/tmp/dbus-Xb1,guid=0123abcd"}
        << QStringList() << QStringList();
    // clang-format on
}

void tst_Session::sessionChanges()
{
    // The "::" is needed: inside the class the bare name is this test slot, not the function under
    // test.
    compareChanges(::sessionChanges);
}

void tst_Session::startChanges_data()
{
    addColumns();
    // Without XDG_RUNTIME_DIR, Qt makes a runtime folder of its own in the temporary folder, which
    // it takes from TMPDIR. In /proc no folder can be made, so that attempt comes to nothing.
    const QStringList none{"-XDG_RUNTIME_DIR", "TMPDIR=/proc"};
    // clang-format off
    QTest::newRow("the user's private runtime folder: nothing to change")
        << QStringList{"XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"/run/user/1000 (private folder)"} << QStringList();
    // TMPDIR is replaced even though it names a folder that exists, since that is where Qt would
    // make its own.
    QTest::newRow("no runtime folder: Qt looks where nothing can be made")
        << QStringList{"TMPDIR=/var/tmp"} << QStringList{"/var/tmp"} << none;
    QTest::newRow("a runtime folder named but missing: not made either")
        << QStringList{"XDG_RUNTIME_DIR=/run/user/1000"} << QStringList() << none;
    // One entry covers the three cases of the name, because the probe reports them alike as
    // SomethingElse.
    QTest::newRow("another user's, open to others or a link: not taken, nothing made")
        << QStringList{"XDG_RUNTIME_DIR=/run/user/0"}
        << QStringList{"/run/user/0 (another user's folder)"} << none;
    QTest::newRow("a regular file: not taken, nothing made")
        << QStringList{"XDG_RUNTIME_DIR=/tmp/runtime"} << QStringList{"/tmp/runtime (file)"}
        << none;
    // clang-format on
}

void tst_Session::startChanges()
{
    // startChanges does not ask compositors, so the lambda takes the third argument that
    // compareChanges passes and drops it.
    compareChanges([](const QProcessEnvironment &environment, const TPathProbe &probe,
                      const TCompositorProbe &) { return ::startChanges(environment, probe); });
}

void tst_Session::sessionRefusal_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<quint64>("openFiles");
    QTest::addColumn<quint64>("stackKiB");
    QTest::addColumn<QString>("refusal");
    // Stands for no limit. The rows about the scale use it for both limits, so that the scale
    // alone decides.
    constexpr quint64 none = std::numeric_limits<quint64>::max();
    const QString scale = "QT_SCALE_FACTOR is no number above 0; set it to one, or unset it";
    // clang-format off
    QTest::newRow("a desktop's limits")        << QStringList() << quint64(1024) << quint64(8192) << QString();
    QTest::newRow("no limits")                 << QStringList() << none << none << QString();
    // The bound is inclusive: 32 open files pass. The stack row with 256 KiB checks the same for
    // its own limit.
    QTest::newRow("open files just enough")    << QStringList() << quint64(32) << quint64(8192) << QString();
    QTest::newRow("8 open files")              << QStringList() << quint64(8) << quint64(8192)
        << "the limit on open files, 8, is too low; it needs 32 (ulimit -n)";
    QTest::newRow("4 open files")              << QStringList() << quint64(4) << quint64(8192)
        << "the limit on open files, 4, is too low; it needs 32 (ulimit -n)";
    QTest::newRow("a stack just enough")       << QStringList() << quint64(1024) << quint64(256) << QString();
    QTest::newRow("a stack of 64 KiB")         << QStringList() << quint64(1024) << quint64(64)
        << "the limit on the stack, 64 KiB, is too low; it needs 256 KiB (ulimit -s)";
    QTest::newRow("scale 1.5")                 << QStringList{"QT_SCALE_FACTOR=1.5"} << none << none << QString();
    // Text that is no number is let through, while "nan" and "inf" below are refused: those two do
    // parse as floating-point numbers.
    QTest::newRow("scale of no number: Qt ignores it") << QStringList{"QT_SCALE_FACTOR=big"} << none << none << QString();
    QTest::newRow("scale empty: Qt ignores it") << QStringList{"QT_SCALE_FACTOR="} << none << none << QString();
    QTest::newRow("scale 0")                   << QStringList{"QT_SCALE_FACTOR=0"} << none << none << scale;
    QTest::newRow("scale below 0")             << QStringList{"QT_SCALE_FACTOR=-1"} << none << none << scale;
    // NaN compares false with 0 both ways, so a rule that refused just values of 0 or less would
    // let it through.
    QTest::newRow("scale nan")                 << QStringList{"QT_SCALE_FACTOR=nan"} << none << none << scale;
    QTest::newRow("scale infinite")            << QStringList{"QT_SCALE_FACTOR=inf"} << none << none << scale;
    // clang-format on
}

void tst_Session::sessionRefusal()
{
    QFETCH(QStringList, environment);
    QFETCH(quint64, openFiles);
    QFETCH(quint64, stackKiB);
    QFETCH(QString, refusal);
    // The table gives KiB and the function takes bytes: 64 becomes 65536, which the message shows
    // as 64 KiB again. The value for no limit is passed on as it is, because times 1024 it would
    // wrap round to 1024 below 2^64 and no longer mean "no limit".
    const quint64 stackBytes =
        stackKiB == std::numeric_limits<quint64>::max() ? stackKiB : stackKiB * 1024;
    // An empty refusal means the program may start; QCOMPARE takes a null and an empty QString as
    // equal.
    QCOMPARE(::sessionRefusal(environmentOf(environment), {openFiles, stackBytes}), refusal);
}

void tst_Session::waylandRefusal_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("existing"); // as in the changes' tables
    QTest::addColumn<QString>("refusal");
    const QString runtime = "XDG_RUNTIME_DIR=/run/user/1000";
    const QString folder = "/run/user/1000 (private folder)";
    const QString noRuntimeFolder = "QT_QPA_PLATFORM asks for Wayland, and no compositor can be "
                                    "reached without a runtime folder of the user's own "
                                    "(XDG_RUNTIME_DIR); set QT_QPA_PLATFORM to xcb for X11";
    // The rows fill in %1 with the full path that was tried, so they also check how the path was
    // put together.
    const QString noCompositor = "QT_QPA_PLATFORM asks for Wayland, and no compositor listens at "
                                 "\"%1\"; start one, or set QT_QPA_PLATFORM to xcb for X11";
    // clang-format off
    QTest::newRow("the compositor's socket in the runtime folder")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime, "WAYLAND_DISPLAY=wayland-1"}
        << QStringList{folder, "/run/user/1000/wayland-1 (socket)"} << QString();
    QTest::newRow("wayland-0 when no name is given")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime}
        << QStringList{folder, "/run/user/1000/wayland-0 (socket)"} << QString();
    // A full path does without the runtime folder, so its absence is no reason to refuse here.
    QTest::newRow("a socket named by its path, no runtime folder")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=/tmp/compositor"}
        << QStringList{"/tmp/compositor (socket)"} << QString();
    QTest::newRow("a compositor that does not answer")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime}
        << QStringList{folder, "/run/user/1000/wayland-0 (silent socket)"}
        << "QT_QPA_PLATFORM asks for Wayland, and the compositor at \"/run/user/1000/wayland-0\" "
           "does not answer; set QT_QPA_PLATFORM to xcb for X11";
    // The silent socket would be refused if it were looked at; the descriptor in WAYLAND_SOCKET
    // goes before it.
    QTest::newRow("a socket handed over: the client library's alone, not asked")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_SOCKET=5", runtime}
        << QStringList{folder, "/run/user/1000/wayland-0 (silent socket)"} << QString();
    QTest::newRow("no socket in the runtime folder")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime} << QStringList{folder}
        << noCompositor.arg("/run/user/1000/wayland-0");
    // The name is taken at its word: wayland-0 is there and answers, but it serves as the default
    // for an unset name, not as a second try.
    QTest::newRow("a name that names nothing")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime, "WAYLAND_DISPLAY=nothing"}
        << QStringList{folder, "/run/user/1000/wayland-0 (socket)"}
        << noCompositor.arg("/run/user/1000/nothing");
    // Set but empty is not the same as unset: joined to the folder it gives "/run/user/1000/",
    // slash included, and wayland-0 is not tried.
    QTest::newRow("an empty name: the runtime folder itself")
        << QStringList{"QT_QPA_PLATFORM=wayland", runtime, "WAYLAND_DISPLAY="}
        << QStringList{folder, "/run/user/1000/wayland-0 (socket)"}
        << noCompositor.arg("/run/user/1000/");
    QTest::newRow("a path to a regular file")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=/tmp/compositor"}
        << QStringList{"/tmp/compositor (file)"} << noCompositor.arg("/tmp/compositor");
    QTest::newRow("a path with an escape sequence: shown escaped")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=/tmp/\x1b[31m\"x"}
        << QStringList() << noCompositor.arg("/tmp/\\u001b[31m\\\"x");
    QTest::newRow("no runtime folder")
        << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList() << noRuntimeFolder;
    // The folder is judged before the socket in it, so the message is about the folder although
    // the socket is the user's.
    QTest::newRow("a runtime folder not the user's own, its socket there")
        << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=/run/user/1001"}
        << QStringList{"/run/user/1001 (another user's folder)", "/run/user/1001/wayland-0 (socket)"}
        << noRuntimeFolder;
    QTest::newRow("the EGL kind alone, no compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland-egl", runtime} << QStringList{folder}
        << noCompositor.arg("/run/user/1000/wayland-0");
    // A list is refused when it holds nothing but Wayland kinds; with xcb behind them, as in the
    // next row, there is something left to try and no refusal.
    QTest::newRow("two Wayland kinds, no compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland-egl;wayland", runtime} << QStringList{folder}
        << noCompositor.arg("/run/user/1000/wayland-0");
    QTest::newRow("Wayland then X11, no compositor: X11 is tried")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", runtime} << QStringList{folder} << QString();
    QTest::newRow("X11 asked for")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList() << QString();
    // The type of the session is no request for a platform; sessionChanges deals with it by
    // putting xcb in place.
    QTest::newRow("nothing asked for")
        << QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList() << QString();
    // clang-format on
}

void tst_Session::waylandRefusal()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, existing);
    QFETCH(QString, refusal);
    const auto probe = [&existing](const QString &path) { return kindIn(existing, path); };
    const auto answers = [&existing](const QString &socket) { return answersIn(existing, socket); };
    QCOMPARE(::waylandRefusal(environmentOf(environment), probe, answers), refusal);
}

// Makes no application object, as the functions under test do their work before there is one.
QTEST_APPLESS_MAIN(tst_Session)
#include "tst_session.moc"
