/*
 * Runs dbus-daemon as a child process and takes the first line it prints as the bus's address, so
 * address() is empty until start() has succeeded.
 */
#include "sessionbus.h"

#include "processes.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

} // namespace

SessionBus::~SessionBus()
{
    // What the bus started for its session, such as the accessibility bus, leaves with it.
    stopProcess(daemon, startTimeoutMs);
}

bool SessionBus::start(const QProcessEnvironment &environment)
{
    const QString socket = environment.value(u"XDG_RUNTIME_DIR"_s) + u"/bus"_s;
    daemon.setProcessEnvironment(environment);
    daemon.setStandardErrorFile(QProcess::nullDevice());
    // Without forking, the daemon stays the very process that QProcess started, which the
    // destructor can then stop. The 1 is standard output, where the address is read from.
    daemon.start(u"dbus-daemon"_s,
                 {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s,
                  u"--address=unix:path="_s + socket});
    busAddress = QString::fromUtf8(firstLineOf(daemon, startTimeoutMs));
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
