// A virtual X display of a test's own: Xvfb on a free display number, one screen or several
// monitors side by side on it, or Xorg with several screens joined into one by Xinerama; with a
// window manager (openbox unless another is named) managing it in its default settings. Both end
// with the object.
#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// A monitor as RandR names it and places it on the display, as a desktop's monitors are.
struct Monitor
{
    QString name;
    QRect geometry;
};

class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts Xvfb and the window manager (openbox, metacity, marco, icewm, xfwm4, fluxbox, jwm,
    // i3 or kwin_x11) in its default settings; false, with errorString(), if either cannot be started.
    // The window manager takes a moment more to manage the display
    // (X11Display::hasWindowManager). Monitors, where given, divide the screen before the window
    // manager starts, as RandR's monitors (xrandr --setmonitor), the first one on Xvfb's output.
    bool start(QSize screenSize = QSize(1280, 1024),
               const QString &windowManagerName = QStringLiteral("openbox"),
               const QList<Monitor> &monitors = {});
    // Starts Xorg instead, with its dummy driver: one X screen for each head given, side by side
    // from the left, each as wide as a multiple of 8 pixels (the driver widens others to one), joined by Xinerama into one screen that spans them all, and no RandR, as on
    // older multi-head desktops and some remote ones; then the window manager, as start does.
    // Xorg's configuration and log are written to a folder of the server's own.
    bool startXineramaHeads(const QList<QSize> &heads,
                            const QString &windowManagerName = QStringLiteral("openbox"));
    // Adds a monitor, or moves one, on the output named ("none": no output of its own), as a
    // monitor is plugged in; false, with errorString(), if RandR refuses it.
    bool setMonitor(const Monitor &monitor, const QString &output = QStringLiteral("none"));
    // Takes a monitor away, as a monitor is unplugged; false, with errorString(), if RandR
    // refuses it.
    bool removeMonitor(const QString &name);
    // Stops the window manager where it is, or lets it go on, as a loaded machine leaves it
    // behind its clients for a while; false if it is not running.
    bool pauseWindowManager(bool paused);
    QString errorString() const;

    int displayNumber() const;
    // ":N", as DISPLAY names it.
    QString displayName() const;

private:
    bool startWindowManager(const QString &name);
    bool setMonitors(const QList<Monitor> &monitors);
    bool runXrandr(const QStringList &arguments, const QString &failure);

    QProcess server;
    QProcess windowManager;
    // Empty: the window manager's defaults, Alt+F4 among them, whatever the developer has set up.
    QTemporaryDir windowManagerConfiguration;
    // Xorg's configuration and log.
    QTemporaryDir serverFiles;
    int number = -1;
    QString error;
};
