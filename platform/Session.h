// The session the program starts in, as its environment and its limits tell it, decided as a
// whole before Qt starts: each variable that Qt and the libraries it loads act on is kept,
// rewritten to a form under which they open the X display, start no other process, create no
// file or folder and wait for nothing, or found unusable, and then the program ends saying why.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>

// One variable of the program's own environment, set to a value or, with none, removed.
struct TEnvironmentChange
{
    QByteArray name;
    std::optional<QByteArray> value;

    friend bool operator==(const TEnvironmentChange &, const TEnvironmentChange &) = default;
};

// What is at a path on disk, as far as the session's rules need to know. A socket or a folder
// counts as the user's own where the user owns it and it is no symbolic link; a private folder
// is open to the user alone (0700). A regular file may be reached through links.
enum class TPathKind { Nothing, UsersSocket, UsersPrivateFolder, RegularFile, SomethingElse };

using TPathProbe = std::function<TPathKind(const QString &path)>;

// Whether the Wayland compositor at a socket answers within a few seconds: a stopped one takes
// the connection and never answers, and the client library would wait for it for good.
using TCompositorProbe = std::function<bool(const QString &socket)>;

// The limits of the process that Qt's start depends on; the largest value is no limit.
struct TProcessLimits
{
    quint64 openFiles;  // the files and sockets open at once
    quint64 stackBytes; // the stack of the program's own thread
};

// For the program's whole life. On a Wayland desktop that offers X11, X11 is asked for: there
// the program places its windows itself; and where no Wayland compositor can be reached, Qt is
// kept from trying Wayland before X11; one that does not answer is none. Of a D-Bus address, for the session's bus and for the
// accessibility bus, only the entries that D-Bus connects to without launching a bus or running
// a program are kept, and a unix: path only where it is the user's own socket; where none is
// left, D-Bus is kept from launching a session bus, and a process with it, for Qt's
// accessibility bridge: no screen reader can be listening there. Without an address, D-Bus
// decides from the runtime folder's bus. A file that Qt or a library reads at start and that is
// no regular file, a pipe above all, which would hold the start up for good, is not read.
QList<TEnvironmentChange> sessionChanges(const QProcessEnvironment &environment,
                                         const TPathProbe &probe,
                                         const TCompositorProbe &compositorAnswers);

// While Qt starts. Qt looks for a runtime folder then, and where the session has none that is
// the user's own private folder, it creates one in the temporary folder; it is pointed where
// nothing can be created instead.
QList<TEnvironmentChange> startChanges(const QProcessEnvironment &environment,
                                       const TPathProbe &probe);

// Why the program cannot work in this session, in one line; empty where it can. A limit on open
// files or on the stack too low for Qt to start, or a scale that would leave every window
// unseen.
QString sessionRefusal(const QProcessEnvironment &environment, const TProcessLimits &limits);

// Why the program cannot work where Qt is to try Wayland alone, in one line; empty where it
// can. Without a compositor's socket, the Wayland client library would say so in words of its
// own, and Qt then that its plugin failed; with one that does not answer, it would wait for good.
QString waylandRefusal(const QProcessEnvironment &environment, const TPathProbe &probe,
                       const TCompositorProbe &compositorAnswers);

// A text from the environment or another process, as one line of readable characters: others,
// line breaks among them, as escapes; and when long, its start.
QString escapedLine(const QString &text);

// Whether a message of Qt's is about the runtime folder that startChanges kept it from making.
bool isAboutTheMissingRuntimeFolder(const QString &message);
