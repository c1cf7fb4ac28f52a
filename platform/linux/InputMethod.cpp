// ibus's daemon, watched on the session bus. Qt's ibus input context talks to the daemon over the
// daemon's own bus, found through the file the daemon writes as it starts: when the daemon ends,
// the context goes on calling it over the connection that has gone, and drops each key as the
// call fails; it connects again once the daemon, back, writes that file anew. The daemon holds
// its name on the session bus for as long as it runs.
#include "System.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QInputMethod>
#include <utility>

namespace {

const QString ibusName = QStringLiteral("org.freedesktop.IBus");

bool watched = false;
bool away = false;

} // namespace

void watchInputMethod()
{
    if (std::exchange(watched, true))
        return;
    const QString module = qEnvironmentVariable("QT_IM_MODULE").section(QLatin1Char(':'), 0, 0);
    if (module.compare(QLatin1String("ibus"), Qt::CaseInsensitive) != 0)
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Watched before it is asked for, so that no change in between is missed.
    auto *watcher =
        new QDBusServiceWatcher(ibusName, bus, QDBusServiceWatcher::WatchForOwnerChange, qApp);
    // Without the daemon as Qt started, Qt took its own compose input context instead, which
    // needs no daemon and keeps taking dead keys.
    if (!bus.interface()->isServiceRegistered(ibusName).value()) {
        delete watcher;
        return;
    }
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged,
                     [](const QString &, const QString &, const QString &newOwner) {
                         away = newOwner.isEmpty();
                         QGuiApplication::inputMethod()->update(Qt::ImEnabled);
                     });
}

bool inputMethodIsAway()
{
    return away;
}
