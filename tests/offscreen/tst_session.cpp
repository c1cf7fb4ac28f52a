// What the program changes in its own environment before Qt starts, over a table of sessions.
#include "Session.h"

#include <QTest>

#include <algorithm>

namespace {

// "NAME=value" sets a variable, "-NAME" removes it.
QStringList described(const QList<TEnvironmentChange> &changes)
{
    QStringList described;
    for (const TEnvironmentChange &change : changes) {
        described << (change.value ? QString::fromUtf8(change.name + '=' + *change.value)
                                   : QStringLiteral("-") + QString::fromUtf8(change.name));
    }
    return described;
}

QProcessEnvironment environmentOf(const QStringList &variables)
{
    QProcessEnvironment environment;
    for (const QString &variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    return environment;
}

void addColumns()
{
    QTest::addColumn<QStringList>("environment");
    // The paths on disk: "PATH (socket)" is a socket of the user's, any other a file or folder.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("changes");
}

// What the rule changes in the environment of the current row.
template <class Rule>
void compareChanges(Rule rule)
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, changes);
    const auto probe = [&existing](const QString &path) {
        if (existing.contains(path + QStringLiteral(" (socket)")))
            return TPathKind::UsersSocket;
        const bool other = std::any_of(existing.begin(), existing.end(), [&](const QString &one) {
            return one == path || one.startsWith(path + QLatin1Char(' '));
        });
        return other ? TPathKind::SomethingElse : TPathKind::Nothing;
    };
    QCOMPARE(described(rule(environmentOf(environment), probe)), changes);
}

} // namespace

class tst_Session : public QObject
{
    Q_OBJECT
private slots:
    void sessionChanges_data();
    void sessionChanges();
    void startChanges_data();
    void startChanges();
};

void tst_Session::sessionChanges_data()
{
    addColumns();
    const QString bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus";
    const QString busSocket = "/run/user/1000/bus (socket)";
    const QString runtime = "XDG_RUNTIME_DIR=/run/user/1000";
    const QString none = "DBUS_SESSION_BUS_ADDRESS=disabled:";
    // clang-format off
    QTest::newRow("X display on a Wayland desktop: X11 asked for")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", bus}
        << QStringList{busSocket} << QStringList{"QT_QPA_PLATFORM=xcb"};
    QTest::newRow("a platform the user chose is kept")
        << QStringList{"DISPLAY=:0", "QT_QPA_PLATFORM=wayland", bus}
        << QStringList{busSocket} << QStringList();
    QTest::newRow("no X display: nothing asked for")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", bus}
        << QStringList{busSocket} << QStringList();
    QTest::newRow("a bus in the runtime folder, without an address: used")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000", busSocket} << QStringList();
    QTest::newRow("a runtime folder without a bus: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime}
        << QStringList{"/run/user/1000"} << QStringList{none};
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
    QTest::newRow("address of another user's bus, as after sudo -E: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", runtime, bus}
        << QStringList{"/run/user/1000", "/run/user/1000/bus (another user's socket)"}
        << QStringList{none};
    QTest::newRow("address of a socket that is missing: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", bus} << QStringList() << QStringList{none};
    QTest::newRow("a reachable entry ahead of autolaunch: used")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/gone;unix:path=/run/user/1000/bus;autolaunch:"}
        << QStringList{busSocket} << QStringList();
    QTest::newRow("autolaunch ahead of a reachable entry: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb",
                       "DBUS_SESSION_BUS_ADDRESS=autolaunch:;unix:path=/run/user/1000/bus"}
        << QStringList{busSocket} << QStringList{none};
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
    compareChanges(::sessionChanges);
}

void tst_Session::startChanges_data()
{
    addColumns();
    QTest::newRow("a runtime folder: nothing to change")
        << QStringList{"XDG_RUNTIME_DIR=/run/user/1000"} << QStringList{"/run/user/1000"}
        << QStringList();
    QTest::newRow("no runtime folder: Qt looks where nothing can be made")
        << QStringList{"TMPDIR=/var/tmp"} << QStringList{"/var/tmp"}
        << QStringList{"-XDG_RUNTIME_DIR", "TMPDIR=/proc"};
    QTest::newRow("a runtime folder named but missing: not made either")
        << QStringList{"XDG_RUNTIME_DIR=/run/user/1000"} << QStringList()
        << QStringList{"-XDG_RUNTIME_DIR", "TMPDIR=/proc"};
}

void tst_Session::startChanges()
{
    compareChanges(::startChanges);
}

QTEST_APPLESS_MAIN(tst_Session)
#include "tst_session.moc"
