// The session's rules applied to the program's own environment on Linux, as Qt starts.
#include "System.h"

#include <QFile>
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

TPathKind kindOnDisk(const QString &path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return TPathKind::Nothing;
    return S_ISSOCK(status.st_mode) && status.st_uid == getuid() ? TPathKind::UsersSocket
                                                                 : TPathKind::SomethingElse;
}

} // namespace

TQtStartEnvironment::TQtStartEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const TEnvironmentChange &change : sessionChanges(environment, kindOnDisk))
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
