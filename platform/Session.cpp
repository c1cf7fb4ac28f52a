#include "Session.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

// libdbus knows no transport of this name, so it neither connects nor launches a bus.
const QByteArray noBus = QByteArrayLiteral("disabled:");
// A folder where nothing can be created.
const QByteArray noTemporaryFolder = QByteArrayLiteral("/proc");

// Below these Qt does not start: at 8 open files or fewer GLib aborts or Qt's thread that reads
// the X connection ends, and on a stack of 64 KiB Qt overflows it as it starts. The program
// keeps 11 files open once started, and its stack stays under 100 KiB: each lowest limit is about
// twice or more of that.
constexpr quint64 fewestOpenFiles = 32;
constexpr quint64 smallestStack = 256 * 1024;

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

// Whether D-Bus, given this entry of an address, connects to a bus and does nothing else.
// autolaunch: launches a bus, unixexec: runs a program, and the transports for listening or
// for other systems fail; a unix: path counts where it is the user's own socket, as a bus of
// another user's refuses the connection; an abstract socket or a network address cannot be
// judged from here, and D-Bus only connects to it.
bool onlyConnects(const QString &entry, const TPathProbe &probe)
{
    const QString transport = entry.section(QLatin1Char(':'), 0, 0);
    const QMap<QString, QString> keys = addressKeys(entry);
    if (transport == QLatin1String("unix")) {
        return keys.contains(QStringLiteral("abstract"))
            || (keys.contains(QStringLiteral("path"))
                && probe(keys.value(QStringLiteral("path"))) == TPathKind::UsersSocket);
    }
    return transport == QLatin1String("tcp") || transport == QLatin1String("nonce-tcp");
}

// An address of the entries that D-Bus only connects to, in their order; empty where none is.
QString connectingEntries(const QString &address, const TPathProbe &probe)
{
    QStringList kept;
    for (const QString &entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (onlyConnects(entry, probe))
            kept.append(entry);
    }
    return kept.join(QLatin1Char(';'));
}

// The session bus: D-Bus tries the entries of its address in order until one connects, and
// launches a bus at an autolaunch: entry. Without an address, it looks for the bus's socket in
// the runtime folder, and launches a bus where it finds none.
std::optional<TEnvironmentChange> sessionBusChange(const QProcessEnvironment &environment,
                                                   const TPathProbe &probe)
{
    const QString address = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (address.isEmpty()) {
        const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!runtimeFolder.isEmpty()
            && probe(runtimeFolder + QStringLiteral("/bus")) == TPathKind::UsersSocket)
            return std::nullopt;
        return TEnvironmentChange{"DBUS_SESSION_BUS_ADDRESS", noBus};
    }
    const QString kept = connectingEntries(address, probe);
    if (kept == address)
        return std::nullopt;
    return TEnvironmentChange{"DBUS_SESSION_BUS_ADDRESS", kept.isEmpty() ? noBus : kept.toUtf8()};
}

// The accessibility bus, which Qt connects to instead of asking the session bus for it: with
// no entry left, Qt asks the session bus, as where the variable is not set.
std::optional<TEnvironmentChange> accessibilityBusChange(const QProcessEnvironment &environment,
                                                         const TPathProbe &probe)
{
    const QString name = QStringLiteral("AT_SPI_BUS_ADDRESS");
    if (!environment.contains(name))
        return std::nullopt;
    const QString address = environment.value(name);
    const QString kept = connectingEntries(address, probe);
    if (kept == address && !kept.isEmpty())
        return std::nullopt;
    if (kept.isEmpty())
        return TEnvironmentChange{name.toUtf8(), std::nullopt};
    return TEnvironmentChange{name.toUtf8(), kept.toUtf8()};
}

// The files that variables name for Qt and its libraries to read as they start, and what
// stands in for one that is no regular file: with no value, the variable goes, and the library
// reads its own default.
struct TFileVariable
{
    const char *name;
    std::optional<QByteArray> instead;
};

// clang-format off
const TFileVariable fileVariables[] = {
    {"XAUTHORITY",      QByteArrayLiteral("/dev/null")}, // no authorization, rather than another file's
    {"QT_LOGGING_CONF", std::nullopt},
    {"FONTCONFIG_FILE", std::nullopt},
};
// clang-format on

// A scale that Qt takes and cannot use: a number, as Qt reads it, that is not above 0 or not
// finite. Qt ignores a value that is no number; at 0, below or nan it shows no window and says
// nothing, and at infinity it runs out of memory.
bool isUnusableScale(const QString &value)
{
    bool isNumber = false;
    const double scale = value.toDouble(&isNumber);
    return isNumber && !(std::isfinite(scale) && scale > 0);
}

// Qt's platforms, in the order it tries them: "name:options;name:options".
QStringList platformEntries(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("QT_QPA_PLATFORM"))
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isWayland(const QString &platformEntry)
{
    return platformEntry.section(QLatin1Char(':'), 0, 0).startsWith(QLatin1String("wayland"));
}

// The socket the Wayland client library connects to: WAYLAND_DISPLAY, or wayland-0 where it is
// not set, in the runtime folder unless it is a path itself. None where the name is in a runtime folder that
// Qt is not given, as startChanges takes away any but the user's own private one.
std::optional<QString> compositorSocket(const QProcessEnvironment &environment,
                                        const TPathProbe &probe)
{
    const QString name =
        environment.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtimeFolder.isEmpty() || probe(runtimeFolder) != TPathKind::UsersPrivateFolder)
        return std::nullopt;
    return runtimeFolder + QLatin1Char('/') + name;
}

// Whether a Wayland compositor answers: at its socket, or on the one it handed over
// (WAYLAND_SOCKET), which is the client library's alone to speak on. Without one, the client
// library says so on standard error itself.
bool reachesCompositor(const QProcessEnvironment &environment, const TPathProbe &probe,
                       const TCompositorProbe &compositorAnswers)
{
    if (!environment.value(QStringLiteral("WAYLAND_SOCKET")).isEmpty())
        return true;
    const std::optional<QString> socket = compositorSocket(environment, probe);
    return socket && probe(*socket) == TPathKind::UsersSocket && compositorAnswers(*socket);
}

// The platform Qt is to try: X11 where Qt would otherwise try Wayland first without a
// compositor to reach, or where an X display is set on a Wayland desktop; of a list, the
// Wayland entries go where no compositor can be reached. Empty where Qt's choice stands.
std::optional<TEnvironmentChange> platformChange(const QProcessEnvironment &environment,
                                                 const TPathProbe &probe,
                                                 const TCompositorProbe &compositorAnswers)
{
    // The compositor is asked only where the answer decides.
    const QStringList entries = platformEntries(environment);
    if (entries.isEmpty()) {
        if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()
            || !reachesCompositor(environment, probe, compositorAnswers))
            return TEnvironmentChange{"QT_QPA_PLATFORM", QByteArrayLiteral("xcb")};
        return std::nullopt;
    }
    QStringList kept = entries;
    kept.removeIf(isWayland);
    if (kept.isEmpty() || kept == entries
        || reachesCompositor(environment, probe, compositorAnswers))
        return std::nullopt;
    return TEnvironmentChange{"QT_QPA_PLATFORM", kept.join(QLatin1Char(';')).toUtf8()};
}

} // namespace

QString escapedLine(const QString &text)
{
    constexpr qsizetype longest = 80;
    QString shown;
    for (const QChar character : text.left(longest)) {
        if (character == QLatin1Char('"') || character == QLatin1Char('\\'))
            shown += QLatin1Char('\\') + character;
        else if (character.isPrint())
            shown += character;
        else
            shown += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > longest)
        shown += QStringLiteral("... (%1 characters)").arg(text.size());
    return shown;
}

QList<TEnvironmentChange> sessionChanges(const QProcessEnvironment &environment,
                                         const TPathProbe &probe,
                                         const TCompositorProbe &compositorAnswers)
{
    QList<TEnvironmentChange> changes;
    if (const auto change = platformChange(environment, probe, compositorAnswers))
        changes.append(*change);
    if (const auto change = sessionBusChange(environment, probe))
        changes.append(*change);
    if (const auto change = accessibilityBusChange(environment, probe))
        changes.append(*change);
    for (const TFileVariable &variable : fileVariables) {
        const QString path = environment.value(QLatin1String(variable.name));
        const TPathKind kind = path.isEmpty() ? TPathKind::Nothing : probe(path);
        if (kind != TPathKind::Nothing && kind != TPathKind::RegularFile)
            changes.append({variable.name, variable.instead});
    }
    return changes;
}

QList<TEnvironmentChange> startChanges(const QProcessEnvironment &environment,
                                       const TPathProbe &probe)
{
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtimeFolder.isEmpty() && probe(runtimeFolder) == TPathKind::UsersPrivateFolder)
        return {};
    // Qt takes no other runtime folder: it warns, and tries TMPDIR/runtime-USER, which it
    // creates and leaves behind. Without one, it tries only that.
    return {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", noTemporaryFolder}};
}

QString sessionRefusal(const QProcessEnvironment &environment, const TProcessLimits &limits)
{
    if (limits.openFiles < fewestOpenFiles) {
        return QStringLiteral("the limit on open files, %1, is too low; it needs %2 (ulimit -n)")
            .arg(limits.openFiles)
            .arg(fewestOpenFiles);
    }
    if (limits.stackBytes < smallestStack) {
        return QStringLiteral("the limit on the stack, %1 KiB, is too low; it needs %2 KiB "
                              "(ulimit -s)")
            .arg(limits.stackBytes / 1024)
            .arg(smallestStack / 1024);
    }
    if (isUnusableScale(environment.value(QStringLiteral("QT_SCALE_FACTOR"))))
        return QStringLiteral("QT_SCALE_FACTOR is no number above 0; set it to one, or unset it");
    return {};
}

QString waylandRefusal(const QProcessEnvironment &environment, const TPathProbe &probe,
                       const TCompositorProbe &compositorAnswers)
{
    const QStringList entries = platformEntries(environment);
    if (entries.isEmpty() || !std::all_of(entries.begin(), entries.end(), isWayland)
        || reachesCompositor(environment, probe, compositorAnswers))
        return {};
    const std::optional<QString> socket = compositorSocket(environment, probe);
    if (!socket) {
        return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, and no compositor can be "
                              "reached without a runtime folder of the user's own "
                              "(XDG_RUNTIME_DIR); set QT_QPA_PLATFORM to xcb for X11");
    }
    if (probe(*socket) == TPathKind::UsersSocket) {
        return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, and the compositor at \"%1\" "
                              "does not answer; set QT_QPA_PLATFORM to xcb for X11")
            .arg(escapedLine(*socket));
    }
    return QStringLiteral("QT_QPA_PLATFORM asks for Wayland, and no compositor listens at "
                          "\"%1\"; start one, or set QT_QPA_PLATFORM to xcb for X11")
        .arg(escapedLine(*socket));
}

bool isAboutTheMissingRuntimeFolder(const QString &message)
{
    return message.contains(QString::fromLatin1(noTemporaryFolder + "/runtime-"));
}
