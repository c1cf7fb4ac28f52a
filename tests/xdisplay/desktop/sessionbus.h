// A desktop session's bus of a test's own: dbus-daemon, its socket in the session's runtime
// folder as a desktop keeps it. It ends with the object.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class SessionBus
{
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Starts the bus for a session with this environment, which names its runtime folder;
    // false, with errorString(), if it cannot be started.
    bool start(const QProcessEnvironment &environment);
    QString errorString() const;
    // As DBUS_SESSION_BUS_ADDRESS gives it to the session's programs.
    QString address() const;

private:
    QProcess daemon;
    QString busAddress;
    QString error;
};
