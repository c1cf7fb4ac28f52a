// The desktop's settings as an XSETTINGS manager gives them to the programs on the display, and
// tells the running ones of each change, as a desktop's settings daemon does: here the screen's
// dots per inch (Xft/DPI). The manager ends with the object.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class XSettings
{
public:
    XSettings() = default;
    ~XSettings();
    XSettings(const XSettings &) = delete;
    XSettings &operator=(const XSettings &) = delete;

    // Starts the manager (xsettingsd) on the display with these dots per inch; false when it
    // cannot be started.
    bool start(const QString &displayName, int dotsPerInch);
    // Tells the programs on the display of new dots per inch.
    bool setDotsPerInch(int dotsPerInch);

private:
    bool writeSettings(int dotsPerInch) const;
    QString settingsPath() const;

    QTemporaryDir folder;
    QProcess manager;
};
