// The session's rules applied to the program's own environment on Linux, as Qt starts.
#include "OutOfMemory.h"
#include "System.h"

#include <QFile>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// As D-Bus looks at the runtime folder's bus and Qt at the runtime folder: a link is not
// followed; a regular file may be reached through links, as a library opens it.
TPathKind kindOnDisk(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (lstat(name.constData(), &status) != 0)
        return TPathKind::Nothing;
    if (S_ISLNK(status.st_mode)) {
        return stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode)
            ? TPathKind::RegularFile
            : TPathKind::SomethingElse;
    }
    const bool usersOwn = status.st_uid == geteuid();
    if (S_ISSOCK(status.st_mode) && usersOwn)
        return TPathKind::UsersSocket;
    if (S_ISDIR(status.st_mode) && usersOwn && (status.st_mode & 07777) == S_IRWXU)
        return TPathKind::UsersPrivateFolder;
    return S_ISREG(status.st_mode) ? TPathKind::RegularFile : TPathKind::SomethingElse;
}

quint64 softLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<quint64>::max();
    return limit.rlim_cur;
}

} // namespace

TQtStartEnvironment::TQtStartEnvironment()
{
    // A display server that has gone as the program or the X library writes to it would end
    // the program by a signal: ignored, the write fails, and the connection is found broken.
    std::signal(SIGPIPE, SIG_IGN);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString refusal =
        sessionRefusal(environment, {softLimit(RLIMIT_NOFILE), softLimit(RLIMIT_STACK)});
    if (refusal.isEmpty())
        refusal = waylandRefusal(environment, kindOnDisk, waylandCompositorAnswers);
    if (!refusal.isEmpty())
        exitSaying(refusal.toLocal8Bit().constData());
    for (const TEnvironmentChange &change :
         sessionChanges(environment, kindOnDisk, waylandCompositorAnswers))
        apply(change);
    for (const TEnvironmentChange &change : startChanges(environment, kindOnDisk)) {
        undoAtEnd.append(currentValue(change.name));
        apply(change);
    }
}

TQtStartEnvironment::~TQtStartEnvironment()
{
    for (const TEnvironmentChange &change : undoAtEnd)
        apply(change);
}
