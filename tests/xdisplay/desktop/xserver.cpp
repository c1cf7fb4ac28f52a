#include "xserver.h"

#include "processes.h"

#include <QFile>
#include <QProcessEnvironment>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

// Each window manager on its own, with no session manager to register with (icewm registers
// only when given a client id); metacity and marco draw their frames themselves, without a
// compositor, and so does xfwm4; fluxbox without its toolbar, which would take a strip of the
// screen; i3 with a configuration of its own, as its system one starts a bar and a wizard.
QStringList windowManagerArguments(const QString &name, const QString &configurationFolder)
{
    if (name == u"metacity" || name == u"marco")
        return {u"--sm-disable"_s, u"--no-composite"_s};
    if (name == u"xfwm4")
        return {u"--sm-client-disable"_s, u"--compositor=off"_s};
    if (name == u"fluxbox")
        return {u"-no-toolbar"_s, u"-no-slit"_s};
    if (name == u"i3")
        return {u"-c"_s, configurationFolder + u"/i3"_s};
    if (name == u"icewm" || name == u"jwm")
        return {};
    return {u"--sm-disable"_s};
}

// Every window in its own tile, none with a border, and no bar: only the dock windows that a
// test opens take strips of the screen.
bool writeI3Configuration(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write("default_border none\ndefault_floating_border normal\n") > 0;
}

} // namespace

XServer::~XServer()
{
    stopProcess(windowManager, startTimeoutMs);
    stopProcess(server, startTimeoutMs);
}

bool XServer::pauseWindowManager(bool paused)
{
    return windowManager.state() == QProcess::Running
        && ::kill(pid_t(windowManager.processId()), paused ? SIGSTOP : SIGCONT) == 0;
}

bool XServer::start(QSize screenSize, const QString &windowManagerName,
                    const QList<Monitor> &monitors)
{
    // Xvfb picks a free display number and writes it to the descriptor given, its output, once
    // it takes connections. -noreset keeps the server as it is, keyboard included, whenever its
    // last client leaves; a reset would refuse the clients that come meanwhile. Its log is not
    // read, and an unread pipe would stall the server once full.
    server.setStandardErrorFile(QProcess::nullDevice());
    const QString screen = u"%1x%2x24"_s.arg(screenSize.width()).arg(screenSize.height());
    server.start(u"Xvfb"_s,
                 {u"-displayfd"_s, u"1"_s, u"-noreset"_s, u"-screen"_s, u"0"_s, screen, u"-dpi"_s,
                  u"96"_s, u"-nolisten"_s, u"tcp"_s});
    bool isNumber = false;
    number = firstLineOf(server, startTimeoutMs).toInt(&isNumber);
    if (!isNumber) {
        error = u"Xvfb did not start: "_s + server.errorString();
        return false;
    }

    if (!setMonitors(monitors))
        return false;

    if (!windowManagerConfiguration.isValid()) {
        error = u"no folder for the window manager's configuration: "_s
            + windowManagerConfiguration.errorString();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, displayName());
    // Those that keep their settings in the home folder, fluxbox and jwm, find none there either,
    // and write nothing to the developer's.
    environment.insert(u"XDG_CONFIG_HOME"_s, windowManagerConfiguration.path());
    environment.insert(u"HOME"_s, windowManagerConfiguration.path());
    if (windowManagerName == u"i3"
        && !writeI3Configuration(windowManagerConfiguration.filePath(u"i3"_s))) {
        error = u"cannot write i3's configuration"_s;
        return false;
    }
    windowManager.setProcessEnvironment(environment);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start(
        windowManagerName,
        windowManagerArguments(windowManagerName, windowManagerConfiguration.path()));
    if (!windowManager.waitForStarted(startTimeoutMs)) {
        error = windowManagerName + u" did not start: "_s + windowManager.errorString();
        return false;
    }
    return true;
}

bool XServer::setMonitors(const QList<Monitor> &monitors)
{
    // Xvfb's one output, which would otherwise show as a monitor of its own over the whole screen.
    QString output = u"screen"_s;
    for (const Monitor &monitor : monitors) {
        if (!setMonitor(monitor, output))
            return false;
        output = u"none"_s;
    }
    return true;
}

bool XServer::setMonitor(const Monitor &monitor, const QString &output)
{
    // Width/millimetres x height/millimetres + x + y, at 96 pixels per inch.
    const auto millimetres = [](int pixels) { return qRound(pixels * 25.4 / 96); };
    const QRect &place = monitor.geometry;
    const QString geometry = u"%1/%2x%3/%4+%5+%6"_s.arg(place.width())
                                 .arg(millimetres(place.width()))
                                 .arg(place.height())
                                 .arg(millimetres(place.height()))
                                 .arg(place.x())
                                 .arg(place.y());
    return runXrandr({u"--setmonitor"_s, monitor.name, geometry, output},
                     u"xrandr could not set the monitor "_s + monitor.name);
}

bool XServer::removeMonitor(const QString &name)
{
    return runXrandr({u"--delmonitor"_s, name}, u"xrandr could not remove the monitor "_s + name);
}

bool XServer::runXrandr(const QStringList &arguments, const QString &failure)
{
    QProcess xrandr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, displayName());
    xrandr.setProcessEnvironment(environment);
    xrandr.start(u"xrandr"_s, arguments);
    if (!xrandr.waitForFinished(startTimeoutMs) || xrandr.exitStatus() != QProcess::NormalExit
        || xrandr.exitCode() != 0) {
        error = failure + u": "_s + QString::fromLocal8Bit(xrandr.readAllStandardError());
        return false;
    }
    return true;
}

QString XServer::errorString() const
{
    return error;
}

int XServer::displayNumber() const
{
    return number;
}

QString XServer::displayName() const
{
    return u':' + QString::number(number);
}
