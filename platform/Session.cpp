#include "Session.h"

#include <QFileInfo>

namespace {

// libdbus knows no transport of this name, so it neither connects nor launches a bus.
const QByteArray noBus = QByteArrayLiteral("disabled:");
// A folder where nothing can be created.
const QByteArray noTemporaryFolder = QByteArrayLiteral("/proc");

void apply(const TEnvironmentChange &change)
{
    if (change.value)
        qputenv(change.name.constData(), *change.value);
    else
        qunsetenv(change.name.constData());
}

TEnvironmentChange currentValue(const QByteArray &name)
{
    if (!qEnvironmentVariableIsSet(name.constData()))
        return {name, std::nullopt};
    return {name, qgetenv(name.constData())};
}

bool existsOnDisk(const QString &path)
{
    return QFileInfo::exists(path);
}

} // namespace

QList<TEnvironmentChange> sessionChanges(const QProcessEnvironment &environment,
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
        changes.append({"DBUS_SESSION_BUS_ADDRESS", noBus});
    return changes;
}

QList<TEnvironmentChange> startChanges(const QProcessEnvironment &environment,
                                       const TPathExists &exists)
{
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty() && exists(runtimeFolder))
        return {};
    // Without a runtime folder Qt tries TMPDIR/runtime-USER, and before it one named but
    // missing; both would be created.
    return {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", noTemporaryFolder}};
}

bool isAboutTheMissingRuntimeFolder(const QString &message)
{
    return message.contains(QString::fromLatin1(noTemporaryFolder + "/runtime-"));
}

TQtStartEnvironment::TQtStartEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const TEnvironmentChange &change : sessionChanges(environment, existsOnDisk))
        apply(change);
    for (const TEnvironmentChange &change : startChanges(environment, existsOnDisk)) {
        undoAtEnd.append(currentValue(change.name));
        apply(change);
    }
}

TQtStartEnvironment::~TQtStartEnvironment()
{
    for (const TEnvironmentChange &change : undoAtEnd)
        apply(change);
}
