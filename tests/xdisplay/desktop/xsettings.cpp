#include "xsettings.h"

#include "processes.h"

#include <QFile>
#include <QProcessEnvironment>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeoutMs = 30000;

} // namespace

XSettings::~XSettings()
{
    stopProcess(manager, startTimeoutMs);
}

bool XSettings::start(const QString &displayName, int dotsPerInch)
{
    if (!folder.isValid() || !writeSettings(dotsPerInch))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, displayName);
    manager.setProcessEnvironment(environment);
    // It says on standard error once it owns the display's settings, among a few other lines.
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(u"xsettingsd"_s, {u"--config"_s, settingsPath()});
    if (!manager.waitForStarted(startTimeoutMs))
        return false;
    for (QByteArray line = firstLineOf(manager, startTimeoutMs); !line.isEmpty();
         line = firstLineOf(manager, startTimeoutMs)) {
        if (line.contains("Took ownership"))
            return true;
    }
    return false;
}

bool XSettings::setDotsPerInch(int dotsPerInch)
{
    // xsettingsd reads its settings again on SIGHUP, and announces them.
    return writeSettings(dotsPerInch) && ::kill(pid_t(manager.processId()), SIGHUP) == 0;
}

bool XSettings::writeSettings(int dotsPerInch) const
{
    QFile settings(settingsPath());
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Xft/DPI is in 1024ths of a dot per inch.
    return settings.write(u"Xft/DPI %1\n"_s.arg(dotsPerInch * 1024).toUtf8()) > 0;
}

QString XSettings::settingsPath() const
{
    return folder.filePath(u"xsettingsd.conf"_s);
}
