#include "xserver.h"

#include "processes.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

// Each window manager on its own, with no session manager to register with (icewm registers
// only when given a client id); metacity and marco draw their frames themselves, without a
// compositor.
QStringList windowManagerArguments(const QString &name)
{
    if (name == u"metacity" || name == u"marco")
        return {u"--sm-disable"_s, u"--no-composite"_s};
    if (name == u"icewm")
        return {};
    return {u"--sm-disable"_s};
}

} // namespace

XServer::~XServer()
{
    stopProcess(windowManager, startTimeoutMs);
    stopProcess(server, startTimeoutMs);
}

bool XServer::start(QSize screenSize, const QString &windowManagerName)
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

    if (!windowManagerConfiguration.isValid()) {
        error = u"no folder for the window manager's configuration: "_s
            + windowManagerConfiguration.errorString();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, displayName());
    environment.insert(u"XDG_CONFIG_HOME"_s, windowManagerConfiguration.path());
    windowManager.setProcessEnvironment(environment);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start(windowManagerName, windowManagerArguments(windowManagerName));
    if (!windowManager.waitForStarted(startTimeoutMs)) {
        error = windowManagerName + u" did not start: "_s + windowManager.errorString();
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
