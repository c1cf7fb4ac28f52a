// A virtual X display with a window manager, started for a test and ended with it, and the X
// command-line tools that find its windows and type into them as a person would.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// An X window as xdotool numbers it; 0 is no window.
using WindowId = quint64;

class XSession
{
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb on a free display number and openbox on it; false, with errorString(), if
    // either cannot be started. The window manager takes a moment more to manage the display.
    bool start();
    QString errorString() const;
    bool hasWindowManager() const;

    int displayNumber() const;
    // The environment for programs on this display, as on an X desktop: DISPLAY set, and no
    // setting that points Qt at another platform.
    QProcessEnvironment environment() const;

    // The visible window with exactly this title, of the given process when it is not 0.
    WindowId visibleWindow(const QString &title, qint64 processId = 0) const;
    WindowId activeWindow() const;
    // Asks the window manager to activate the window, as clicking it would.
    void activate(WindowId window) const;
    // Keys as xdotool names them ("Return", "alt+F4"), typed into the focused window.
    void pressKeys(const QString &keys) const;

private:
    QByteArray run(const QString &tool, const QStringList &arguments) const;

    QProcess server;
    QProcess windowManager;
    int number = -1;
    QString error;
};
