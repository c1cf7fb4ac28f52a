#include "sessionbus.h"

#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

} // namespace

SessionBus::~SessionBus()
{
    if (daemon.state() == QProcess::NotRunning)
        return;
    // What the bus started for its session, such as the accessibility bus, leaves with it.
    daemon.terminate();
    if (!daemon.waitForFinished(startTimeoutMs))
        daemon.kill();
}

bool SessionBus::start(const QProcessEnvironment &environment)
{
    const QString socket = environment.value(u"XDG_RUNTIME_DIR"_s) + u"/bus"_s;
    daemon.setProcessEnvironment(environment);
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s,
                                    u"--address=unix:path="_s + socket});
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!daemon.canReadLine() && daemon.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    busAddress = QString::fromUtf8(daemon.readLine().trimmed());
    if (busAddress.isEmpty()) {
        error = u"dbus-daemon did not start: "_s + daemon.errorString();
        return false;
    }
    return true;
}

QString SessionBus::errorString() const
{
    return error;
}

QString SessionBus::address() const
{
    return busAddress;
}
