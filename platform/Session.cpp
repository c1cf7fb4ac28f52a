#include "Session.h"

#include <QFileInfo>

namespace {

// libdbus knows no transport of this name, so it neither connects nor launches a bus.
const QByteArray NoBus = QByteArrayLiteral("disabled:");
// A folder where nothing can be created.
const QByteArray NoTemporaryFolder = QByteArrayLiteral("/proc");

void Apply(const TEnvironmentChange &change)
{
    if (change.value)
        qputenv(change.name.constData(), *change.value);
    else
        qunsetenv(change.name.constData());
}

TEnvironmentChange Current(const QByteArray &name)
{
    if (!qEnvironmentVariableIsSet(name.constData()))
        return {name, std::nullopt};
    return {name, qgetenv(name.constData())};
}

bool ExistsOnDisk(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace

QList<TEnvironmentChange> SessionChanges(const QProcessEnvironment &environment,
                                         const TPathExists &exists)
{
    QList<TEnvironmentChange> changes;
    if (environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        changes.append({"QT_QPA_PLATFORM", QByteArrayLiteral("xcb")});

    // A bus is reached through its address, or else through the socket that a per-user bus
    // keeps in the runtime folder.
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const bool hasBus = !environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty()
                     || (!runtimeFolder.isEmpty() && exists(runtimeFolder + QStringLiteral("/bus")));
    if (!hasBus)
        changes.append({"DBUS_SESSION_BUS_ADDRESS", NoBus});
    return changes;
}

QList<TEnvironmentChange> StartChanges(const QProcessEnvironment &environment,
                                       const TPathExists &exists)
{
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty() && exists(runtimeFolder))
        return {};
    // Without a runtime folder Qt tries TMPDIR/runtime-USER, and before it one named but
    // missing; both would be created.
    return {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", NoTemporaryFolder}};
}

bool IsAboutTheMissingRuntimeFolder(const QString &message)
{
    return message.contains(QString::fromLatin1(NoTemporaryFolder + "/runtime-"));
}

TQtStartEnvironment::TQtStartEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const TEnvironmentChange &change : SessionChanges(environment, ExistsOnDisk))
        Apply(change);
    for (const TEnvironmentChange &change : StartChanges(environment, ExistsOnDisk)) {
        undoAtEnd.append(Current(change.name));
        Apply(change);
    }
}

TQtStartEnvironment::~TQtStartEnvironment()
{
    for (const TEnvironmentChange &change : undoAtEnd)
        Apply(change);
}
