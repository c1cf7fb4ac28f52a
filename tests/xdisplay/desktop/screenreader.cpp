#include "screenreader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString registryService = u"org.a11y.atspi.Registry"_s;
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
constexpr quint32 labelledByRelation = 2; // AT-SPI's relation "labelled by"

// AT-SPI's relation: its type and the objects it points to.
struct AccessibleRelation
{
    quint32 type = 0;
    QList<AccessibleObject> targets;
};

} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template, which has
// to happen at global scope.
Q_DECLARE_METATYPE(AccessibleObject)
Q_DECLARE_METATYPE(AccessibleRelation)

static QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleObject &object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

// Fields are read in the order they are written above: the bus name, then the object path. D-Bus
// structures carry no field names, so the order is the format.
static const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleObject &object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument;
}

static QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleRelation &relation)
{
    argument.beginStructure();
    argument << relation.type << relation.targets;
    argument.endStructure();
    return argument;
}

// The targets are themselves a list of structures, read through the operator for AccessibleObject.
static const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleRelation &relation)
{
    argument.beginStructure();
    argument >> relation.type >> relation.targets;
    argument.endStructure();
    return argument;
}

namespace {

// The first value a method returns; an invalid one when the call fails.
QVariant callMethod(const QDBusConnection &bus, const QString &service, const QString &path,
                    const QString &interface, const QString &method,
                    const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call);
    // An error reply and a reply without values are treated alike, so callers convert the result
    // without checking it first.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

template <class T>
T demarshalled(const QVariant &value)
{
    // QtDBus hands over structures and lists of them still packed in a QDBusArgument. Anything
    // else, such as the invalid value of a failed call, becomes a default T, which is an empty
    // list for the lists used here.
    if (!value.canConvert<QDBusArgument>())
        return {};
    return qdbus_cast<T>(value.value<QDBusArgument>());
}

} // namespace

ScreenReaderSession::~ScreenReaderSession()
{
    if (accessibilityBus.isConnected())
        QDBusConnection::disconnectFromBus(accessibilityBus.name());
    // Qt keeps connections by name for the whole process, so this name must match the one given in
    // start().
    QDBusConnection::disconnectFromBus(u"screen reader's session bus"_s);
}

bool ScreenReaderSession::start(const QProcessEnvironment &environment)
{
    // QtDBus needs these registrations before it can convert the types, lists included, so they
    // come before any call.
    qDBusRegisterMetaType<AccessibleObject>();
    qDBusRegisterMetaType<QList<AccessibleObject>>();
    qDBusRegisterMetaType<AccessibleRelation>();
    qDBusRegisterMetaType<QList<AccessibleRelation>>();

    if (!sessionBus.start(environment)) {
        error = sessionBus.errorString();
        return false;
    }
    const QDBusConnection session =
        QDBusConnection::connectToBus(sessionBus.address(), u"screen reader's session bus"_s);

    // What a screen reader does when it starts; the accessibility bus is started for it.
    const QString status = u"org.a11y.Bus"_s;
    const QString statusPath = u"/org/a11y/bus"_s;
    QDBusMessage turnOn = QDBusMessage::createMethodCall(
        status, statusPath, u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    // The Set method expects its value as a D-Bus variant, hence the QDBusVariant inside the
    // QVariant; a bare boolean would give the call another signature.
    turnOn.setArguments(
        {u"org.a11y.Status"_s, u"ScreenReaderEnabled"_s, QVariant::fromValue(QDBusVariant(true))});
    if (session.call(turnOn).type() != QDBusMessage::ReplyMessage) {
        error = u"the accessibility bus did not start: "_s + session.lastError().message();
        return false;
    }
    const QString accessibilityAddress =
        callMethod(session, status, statusPath, status, u"GetAddress"_s).toString();
    // Accessible objects live on this second bus, so the queries below use it and not the session
    // connection.
    accessibilityBus = QDBusConnection::connectToBus(accessibilityAddress, u"accessibility bus"_s);
    if (!accessibilityBus.isConnected()) {
        error = u"cannot reach the accessibility bus at "_s + accessibilityAddress;
        return false;
    }
    return true;
}

QString ScreenReaderSession::errorString() const
{
    return error;
}

QString ScreenReaderSession::sessionBusAddress() const
{
    return sessionBus.address();
}

AccessibleObject ScreenReaderSession::window(qint64 processId, const QString &title) const
{
    // Every program that screen readers may read is a child of the registry's root.
    for (const AccessibleObject &program : children({registryService, QDBusObjectPath(rootPath)})) {
        // The bus itself is asked which process owns the program's connection. If that call fails
        // the result converts to 0, and the program is skipped unless 0 was asked for.
        const QVariant owner = callMethod(accessibilityBus, u"org.freedesktop.DBus"_s,
                                          u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s,
                                          u"GetConnectionUnixProcessID"_s, {program.service});
        if (owner.toLongLong() != processId)
            continue;
        // Only direct children of the program are compared, and the title must match exactly. The
        // first match wins.
        for (const AccessibleObject &window : children(program)) {
            if (name(window) == title)
                return window;
        }
    }
    return {};
}

// Goes depth first and lists a parent before its children; the starting object is not included. A
// match is searched too: if A matches and holds a matching B, and C follows A, the result is A, B,
// C. Each object visited costs a call for its role and one for its children.
QList<AccessibleObject> ScreenReaderSession::descendants(const AccessibleObject &object,
                                                         AccessibleRole wanted) const
{
    QList<AccessibleObject> found;
    for (const AccessibleObject &child : children(object)) {
        if (role(child) == quint32(wanted))
            found.append(child);
        found.append(descendants(child, wanted));
    }
    return found;
}

QString ScreenReaderSession::name(const AccessibleObject &object) const
{
    const QVariant name = callMethod(accessibilityBus, object.service, object.path.path(),
                                     u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                     {accessibleInterface, u"Name"_s});
    // Get wraps the property in a variant, which has to be opened before the text can be read.
    // After a failed call this ends as an empty string.
    return name.value<QDBusVariant>().variant().toString();
}

QString ScreenReaderSession::text(const AccessibleObject &object) const
{
    constexpr int toTheEnd = -1;
    return callMethod(accessibilityBus, object.service, object.path.path(),
                      u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, toTheEnd})
        .toString();
}

QList<AccessibleObject> ScreenReaderSession::labelledBy(const AccessibleObject &object) const
{
    QList<AccessibleObject> labels;
    const auto relations = demarshalled<QList<AccessibleRelation>>(
        callMethod(accessibilityBus, object.service, object.path.path(), accessibleInterface,
                   u"GetRelationSet"_s));
    for (const AccessibleRelation &relation : relations) {
        // An object may have several relations of different types; the targets of the matching
        // ones are joined in the order received.
        if (relation.type == labelledByRelation)
            labels.append(relation.targets);
    }
    return labels;
}

// A failed call looks like an object without children, so a walk carries on past an object that
// has gone away.
QList<AccessibleObject> ScreenReaderSession::children(const AccessibleObject &object) const
{
    return demarshalled<QList<AccessibleObject>>(callMethod(accessibilityBus, object.service,
                                                            object.path.path(), accessibleInterface,
                                                            u"GetChildren"_s));
}

quint32 ScreenReaderSession::role(const AccessibleObject &object) const
{
    // A failed call gives 0 here.
    return callMethod(accessibilityBus, object.service, object.path.path(), accessibleInterface,
                      u"GetRole"_s)
        .toUInt();
}
