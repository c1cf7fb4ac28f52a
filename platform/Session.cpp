#include "Session.h"

#include <QMap>

namespace {

// libdbus knows no transport of this name, so it neither connects nor launches a bus.
const QByteArray noBus = QByteArrayLiteral("disabled:");
// A folder where nothing can be created.
const QByteArray noTemporaryFolder = QByteArrayLiteral("/proc");

// The keys of one entry of a bus address, "transport:key=value,key=value", with the values'
// %-escapes undone.
QMap<QString, QString> addressKeys(const QString &entry)
{
    QMap<QString, QString> keys;
    for (const QString &pair : entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
        keys.insert(pair.section(QLatin1Char('='), 0, 0),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(
                        pair.section(QLatin1Char('='), 1).toUtf8())));
    }
    return keys;
}

// D-Bus tries the entries of an address in order, and the first it can connect to is the
// bus; autolaunch: launches one. A unix: path counts where the user's own socket is, as a
// bus of another user refuses the connection; an abstract socket or a network address cannot
// be seen from here and counts as a bus, as D-Bus launches nothing for it either.
bool reachesBusWithoutLaunching(const QString &address, const TPathProbe &probe)
{
    for (const QString &entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString transport = entry.section(QLatin1Char(':'), 0, 0);
        const QMap<QString, QString> keys = addressKeys(entry);
        if (transport == QLatin1String("autolaunch"))
            return false;
        if (transport == QLatin1String("unix")
            && ((keys.contains(QStringLiteral("path"))
                 && probe(keys.value(QStringLiteral("path"))) == TPathKind::UsersSocket)
                || keys.contains(QStringLiteral("abstract"))))
            return true;
        if (transport == QLatin1String("tcp") || transport == QLatin1String("nonce-tcp"))
            return true;
    }
    return false;
}

} // namespace

QList<TEnvironmentChange> sessionChanges(const QProcessEnvironment &environment,
                                         const TPathProbe &probe)
{
    QList<TEnvironmentChange> changes;
    if (environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        changes.append({"QT_QPA_PLATFORM", QByteArrayLiteral("xcb")});

    // Without an address, D-Bus looks for a per-user bus's socket in the runtime folder, and
    // launches a bus where it finds none.
    const QString address = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const bool reachesBus = address.isEmpty() ? !runtimeFolder.isEmpty()
            && probe(runtimeFolder + QStringLiteral("/bus")) == TPathKind::UsersSocket
                                              : reachesBusWithoutLaunching(address, probe);
    if (!reachesBus)
        changes.append({"DBUS_SESSION_BUS_ADDRESS", noBus});
    return changes;
}

QList<TEnvironmentChange> startChanges(const QProcessEnvironment &environment,
                                       const TPathProbe &probe)
{
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty() && probe(runtimeFolder) != TPathKind::Nothing)
        return {};
    // Without a runtime folder Qt tries TMPDIR/runtime-USER, and before it one named but
    // missing; both would be created.
    return {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", noTemporaryFolder}};
}

bool isAboutTheMissingRuntimeFolder(const QString &message)
{
    return message.contains(QString::fromLatin1(noTemporaryFolder + "/runtime-"));
}
