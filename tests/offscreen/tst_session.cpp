// What the program changes in its own environment before Qt starts, over a table of sessions.
#include "Session.h"

#include <QTest>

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
    QTest::addColumn<QStringList>("existing"); // the paths on disk
    QTest::addColumn<QStringList>("changes");
}

// What the rule changes in the environment of the current row.
template <class Rule>
void compareChanges(Rule rule)
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, changes);
    const auto exists = [&existing](const QString &path) { return existing.contains(path); };
    QCOMPARE(described(rule(environmentOf(environment), exists)), changes);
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
    QTest::newRow("X display on a Wayland desktop: X11 asked for")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", bus} << QStringList()
        << QStringList{"QT_QPA_PLATFORM=xcb"};
    QTest::newRow("a platform the user chose is kept")
        << QStringList{"DISPLAY=:0", "QT_QPA_PLATFORM=wayland", bus} << QStringList()
        << QStringList();
    QTest::newRow("no X display: nothing asked for")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", bus} << QStringList() << QStringList();
    QTest::newRow("a bus in the runtime folder, without an address: used")
        << QStringList{"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"/run/user/1000", "/run/user/1000/bus"} << QStringList();
    QTest::newRow("a runtime folder without a bus: none launched")
        << QStringList{"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=/run/user/1000"}
        << QStringList{"/run/user/1000"} << QStringList{"DBUS_SESSION_BUS_ADDRESS=disabled:"};
    QTest::newRow("no bus and no runtime folder: none launched")
        << QStringList{"DISPLAY=localhost:10.0"} << QStringList()
        << QStringList{"QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=disabled:"};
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
