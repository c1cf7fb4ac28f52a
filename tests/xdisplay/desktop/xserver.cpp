#include "xserver.h"

#include "processes.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

// Each window manager on its own, with no session manager to register with (icewm registers
// only when given a client id); metacity and marco draw their frames themselves, without a
// compositor, and so does xfwm4; fluxbox without its toolbar, which would take a strip of the
// screen; i3 with a configuration of its own, as its system one starts a bar and a wizard; kwin
// without a compositor (KWIN_COMPOSE=N, in the environment), which Xvfb cannot give it.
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
    if (name == u"icewm" || name == u"jwm" || name == u"kwin_x11")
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

// Xorg's configuration for heads side by side: a dummy graphics card, a monitor with a mode of
// the head's size and an X screen for each, joined by Xinerama, and RandR left out. No input
// devices are looked for: the server's own core pointer and keyboard, driven through XTEST, are
// what the tests use. GLX, which takes a while to start and which no test draws with, is left out.
QString xineramaConfiguration(const QList<QSize> &heads)
{
    QString configuration = uR"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Module"
    Disable "glx"
EndSection
Section "Extensions"
    Option "RANDR" "Disable"
EndSection
)"_s;
    // A mode of the head's size at 60 frames a second with the shortest blanking the driver
    // takes, and the memory for one frame of 32-bit pixels, in kibibytes, which the driver
    // refuses the mode without.
    const QString head = uR"(Section "Device"
    Identifier "Card%1"
    Driver "dummy"
    VideoRam %4
EndSection
Section "Monitor"
    Identifier "Monitor%1"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "%2x%3" %5 %2 %6 %7 %8 %3 %9 %10 %11
EndSection
Section "Screen"
    Identifier "Screen%1"
    Device "Card%1"
    Monitor "Monitor%1"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "%2x%3"
    EndSubSection
EndSection
)"_s;
    QString layout = u"Section \"ServerLayout\"\n    Identifier \"Heads\"\n"
                     u"    Option \"Xinerama\" \"on\"\n"_s;
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const int width = heads[i].width();
        const int height = heads[i].height();
        const int totalWidth = width + 24;
        const int totalHeight = height + 3;
        configuration += head.arg(i)
                             .arg(width)
                             .arg(height)
                             .arg((qint64(width) * height * 4 + 1023) / 1024)
                             .arg(totalWidth * totalHeight * 60 / 1e6, 0, 'f', 2)
                             .arg(width + 8)
                             .arg(width + 16)
                             .arg(totalWidth)
                             .arg(height + 1)
                             .arg(height + 2)
                             .arg(totalHeight);
        layout += u"    Screen %1 \"Screen%1\""_s.arg(i)
            + (i > 0 ? u" RightOf \"Screen%1\""_s.arg(i - 1) : QString()) + u'\n';
    }
    return configuration + layout + u"EndSection\n"_s;
}

// The errors in Xorg's log, which tell why it did not start.
QString loggedErrors(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList errors;
    for (const QString &line : QString::fromLocal8Bit(log.readAll()).split(u'\n')) {
        if (line.contains(u"(EE)"_s))
            errors.append(line.trimmed());
    }
    return errors.join(u'\n');
}

} // namespace

XServer::~XServer()
{
    // A window manager has nothing to keep: one that does not end soon after it is asked to
    // (fluxbox, at times, holding a dock window) is killed.
    constexpr int windowManagerGraceMs = 2000;
    stopProcess(windowManager, windowManagerGraceMs);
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
    return startWindowManager(windowManagerName);
}

bool XServer::startXineramaHeads(const QList<QSize> &heads, const QString &windowManagerName)
{
    const QString configuration = serverFiles.filePath(u"xorg.conf"_s);
    QFile file(configuration);
    if (!serverFiles.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(xineramaConfiguration(heads).toUtf8()) <= 0) {
        error = u"cannot write Xorg's configuration: "_s + file.errorString();
        return false;
    }
    file.close();
    // As Xvfb, it writes the display number it picked to its output. -sharevts -novtswitch keep
    // it off the console: it takes no virtual terminal of its own and switches none; an empty
    // folder of snippets keeps the machine's own out of its configuration.
    const QString snippets = serverFiles.filePath(u"xorg.conf.d"_s);
    if (!QDir().mkpath(snippets)) {
        error = u"cannot make Xorg's folder of configuration snippets"_s;
        return false;
    }
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(u"Xorg"_s,
                 {u"-displayfd"_s, u"1"_s, u"-config"_s, configuration, u"-configdir"_s, snippets,
                  u"-logfile"_s, serverFiles.filePath(u"xorg.log"_s), u"-noreset"_s, u"-nolisten"_s,
                  u"tcp"_s, u"-sharevts"_s, u"-novtswitch"_s});
    bool isNumber = false;
    number = firstLineOf(server, startTimeoutMs).toInt(&isNumber);
    if (!isNumber) {
        error = u"Xorg did not start: "_s + server.errorString() + u'\n'
            + loggedErrors(serverFiles.filePath(u"xorg.log"_s));
        return false;
    }
    return startWindowManager(windowManagerName);
}

bool XServer::startWindowManager(const QString &windowManagerName)
{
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
    environment.insert(u"KWIN_COMPOSE"_s, u"N"_s);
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
