#include "xsession.h"

#include <QDeadlineTimer>

namespace {

// The X server and the tools answer within this time, or are taken to have failed.
constexpr int ToolTimeoutMs = 30000;

QString id(WindowId window)
{
    return QString::number(window);
}

} // namespace

XSession::~XSession()
{
    for (QProcess *process : {&windowManager, &server}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(ToolTimeoutMs))
                process->kill();
        }
    }
}

bool XSession::start()
{
    // Xvfb picks a free display number and writes it to the descriptor given: its output.
    // -noreset keeps the server up between clients; a reset refuses those that come meanwhile.
    // Logs are not read, and an unread pipe would stall the process once full.
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                  QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    const QDeadlineTimer deadline(ToolTimeoutMs);
    while (!server.canReadLine() && server.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    bool isNumber = false;
    number = server.readLine().trimmed().toInt(&isNumber);
    if (!isNumber) {
        error = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return false;
    }
    windowManager.setProcessEnvironment(environment());
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager.waitForStarted(ToolTimeoutMs)) {
        error = QStringLiteral("openbox did not start: ") + windowManager.errorString();
        return false;
    }
    return true;
}

QString XSession::errorString() const
{
    return error;
}

bool XSession::hasWindowManager() const
{
    // xprop prints "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x..." once it is managing.
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains("window id");
}

int XSession::displayNumber() const
{
    return number;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
    for (const char *other : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(other));
    return environment;
}

WindowId XSession::visibleWindow(const QString &title, qint64 processId) const
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
    if (processId != 0)
        arguments << QStringLiteral("--pid") << QString::number(processId);
    // The pattern comes last: xdotool reads what follows it as the next command.
    arguments << QStringLiteral("--name") << QLatin1Char('^') + title + QLatin1Char('$');
    // One window id a line; nothing when no window matches.
    return run(QStringLiteral("xdotool"), arguments).split('\n').value(0).toULongLong();
}

WindowId XSession::activeWindow() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

void XSession::activate(WindowId window) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id(window)});
}

void XSession::pressKeys(const QString &keys) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

QByteArray XSession::run(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(tool, arguments);
    if (!process.waitForFinished(ToolTimeoutMs)) {
        qWarning("%s: %s", qPrintable(tool), qPrintable(process.errorString()));
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}
