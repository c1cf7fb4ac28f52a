// The session the program starts in, as its environment tells it, and what the program
// changes in its own environment so that Qt, in every kind of session, opens the X display,
// starts no other process and creates no file or folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <functional>
#include <optional>

// One variable of the program's own environment, set to a value or, with none, removed.
struct TEnvironmentChange
{
    QByteArray name;
    std::optional<QByteArray> value;

    friend bool operator==(const TEnvironmentChange &, const TEnvironmentChange &) = default;
};

// What is at a path on disk, as far as the session's rules need to know.
enum class TPathKind { Nothing, UsersSocket, SomethingElse };

// What is at a path on disk; a socket counts as the user's when the user owns it.
using TPathProbe = std::function<TPathKind(const QString &path)>;

// For the program's whole life. On a Wayland desktop that offers X11, X11 is asked for: there
// the program places its windows itself. Unless D-Bus would reach a running session bus
// without launching one, as D-Bus decides from the bus address or, with none, from the runtime
// folder, it is kept from launching one, and a process with it, for Qt's accessibility
// bridge: no screen reader can be listening there.
QList<TEnvironmentChange> sessionChanges(const QProcessEnvironment &environment,
                                         const TPathProbe &probe);

// While Qt starts. Qt looks for a runtime folder then, and where the session has none, it
// creates one in the temporary folder; it is pointed where nothing can be created instead.
QList<TEnvironmentChange> startChanges(const QProcessEnvironment &environment,
                                       const TPathProbe &probe);

// Whether a message of Qt's is about the runtime folder that startChanges kept it from making.
bool isAboutTheMissingRuntimeFolder(const QString &message);
