// with_x_desktop: runs a command in a desktop session of its own, as programs on a desktop run:
// an X display, Xvfb with openbox managing it, a runtime folder and a session bus. All of it
// ends when the command ends.
//
//     with_x_desktop [--screen WIDTHxHEIGHT] COMMAND [ARGUMENT...]
//
// Exits with the command's exit code, or 2 when the display cannot be started.
#include "sessionbus.h"
#include "x11display.h"
#include "xserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr int windowManagerTimeoutMs = 30000;

QSize screenSize(const QString &text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QSize screen(1280, 1024);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--screen")) {
        screen = screenSize(arguments.at(1));
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || screen.isEmpty()) {
        std::fputs("usage: with_x_desktop [--screen WIDTHxHEIGHT] COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }

    XServer server;
    if (!server.start(screen)) {
        std::fprintf(stderr, "with_x_desktop: %s\n", qPrintable(server.errorString()));
        return 2;
    }
    const X11Display display(server.displayName());
    const QDeadlineTimer deadline(windowManagerTimeoutMs);
    while (!display.hasWindowManager()) {
        if (deadline.hasExpired()) {
            std::fputs("with_x_desktop: openbox did not manage the display\n", stderr);
            return 2;
        }
        QThread::msleep(20);
    }

    const QTemporaryDir runtimeFolder;
    QProcessEnvironment session = display.environment();
    session.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    SessionBus bus;
    if (!runtimeFolder.isValid() || !bus.start(session)) {
        std::fprintf(stderr, "with_x_desktop: no session bus: %s\n", qPrintable(bus.errorString()));
        return 2;
    }
    session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    QProcess command;
    command.setProcessEnvironment(session);
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    command.start(arguments.takeFirst(), arguments);
    if (!command.waitForStarted(windowManagerTimeoutMs) || !command.waitForFinished(-1)) {
        std::fprintf(stderr, "with_x_desktop: %s\n", qPrintable(command.errorString()));
        return 2;
    }
    return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 2;
}
