// A desktop session with a screen reader listening: a private session bus, the accessibility bus
// it starts, told that a screen reader is on, and the programs' windows and controls read there
// as a screen reader reads them (AT-SPI over D-Bus). The buses end with the object.
#pragma once

#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

// One object on the accessibility bus: a program's window or control.
struct AccessibleObject
{
    QString service;
    QDBusObjectPath path;

    bool isValid() const { return !service.isEmpty(); }
};

// The roles that the tests look for, as AT-SPI numbers them.
enum class AccessibleRole : quint32 { ComboBox = 11, Label = 29, Text = 61 };

class ScreenReaderSession
{
public:
    ScreenReaderSession() = default;
    ~ScreenReaderSession();
    ScreenReaderSession(const ScreenReaderSession &) = delete;
    ScreenReaderSession &operator=(const ScreenReaderSession &) = delete;

    // Starts the session bus in this environment (the display, the runtime folder) and turns
    // the screen reader on; false, with errorString(), if that fails.
    bool start(const QProcessEnvironment &environment);
    QString errorString() const;
    // For the programs of this session, as DBUS_SESSION_BUS_ADDRESS.
    QString sessionBusAddress() const;

    // The window with this title of the program with this process id; invalid until the
    // program has shown it to screen readers.
    AccessibleObject window(qint64 processId, const QString &title) const;
    // The objects below this one with this role, in the order the program gives them.
    QList<AccessibleObject> descendants(const AccessibleObject &object, AccessibleRole role) const;
    QString name(const AccessibleObject &object) const;
    // The whole text of an object that holds one, such as an entry.
    QString text(const AccessibleObject &object) const;
    // The objects that label this one.
    QList<AccessibleObject> labelledBy(const AccessibleObject &object) const;

private:
    QList<AccessibleObject> children(const AccessibleObject &object) const;
    quint32 role(const AccessibleObject &object) const;

    SessionBus sessionBus;
    QDBusConnection accessibilityBus{QString()};
    QString error;
};
