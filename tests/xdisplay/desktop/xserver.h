// A virtual X display of a test's own: Xvfb on a free display number, with a window manager
// (openbox unless another is named) managing it in its default settings. Both end with the
// object.
#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts Xvfb and the window manager (openbox, metacity, marco, icewm, xfwm4, fluxbox, jwm
    // or i3) in its default settings; false, with errorString(), if either cannot be started.
    // The window manager takes a moment more to manage the display
    // (X11Display::hasWindowManager).
    bool start(QSize screenSize = QSize(1280, 1024),
               const QString &windowManagerName = QStringLiteral("openbox"));
    QString errorString() const;

    int displayNumber() const;
    // ":N", as DISPLAY names it.
    QString displayName() const;

private:
    QProcess server;
    QProcess windowManager;
    // Empty: the window manager's defaults, Alt+F4 among them, whatever the developer has set up.
    QTemporaryDir windowManagerConfiguration;
    int number = -1;
    QString error;
};
