// One X display as a person sees and handles it, through the X command-line tools: xprop and
// xwininfo to read its windows, xdotool and wmctrl to type, click and ask the window manager,
// ImageMagick's import to look at them; what no tool sends, through a connection of its own.
#pragma once

#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <optional>

// An X window, as the tools number it; 0 is no window.
using WindowId = quint32;

class X11Display
{
public:
    explicit X11Display(const QString &name);

    // The environment for programs on this display, as on an X desktop: DISPLAY pointing here,
    // and no setting that points Qt at another platform or scales its windows.
    QProcessEnvironment environment() const;

    bool hasWindowManager() const;
    // The windows the window manager manages, oldest first.
    QList<WindowId> clientWindows() const;
    WindowId activeWindow() const;
    // The visible window with exactly this title, of the given process when it is not 0; 0 when
    // there is none.
    WindowId visibleWindow(const QString &title, qint64 processId = 0) const;
    // The same, shown or not: before the window manager has mapped it, or once minimised.
    WindowId window(const QString &title, qint64 processId = 0) const;
    QRect workArea() const;

    QString title(WindowId window) const;
    // The window that owns this one, or 0 for a window that stands on its own.
    WindowId transientFor(WindowId window) const;
    // On the screen; empty when the window cannot be read.
    QRect clientArea(WindowId window) const;
    // The client area with the window manager's decoration around it.
    QRect frame(WindowId window) const;
    // How far the decoration reaches out from each side of the client area; none when the
    // window manager has not framed the window.
    std::optional<QMargins> frameExtents(WindowId window) const;
    QImage capture(WindowId window) const;
    // The window's states as the window manager has them (_NET_WM_STATE), by their atoms' names.
    QStringList states(WindowId window) const;
    // Whether the window lets its frame offer a maximise box: it does unless its _MOTIF_WM_HINTS
    // leave the box out of the decorations, or maximising out of the functions, it asks for.
    bool offersMaximizeBox(WindowId window) const;
    // The icon images the window gives the window manager, in the order it gives them.
    QList<QImage> icons(WindowId window) const;

    // The display's X resources, as a desktop sets them for its programs ("Xft.dpi: 144").
    void setResources(const QString &resources) const;
    // Layouts as setxkbmap names them ("us", "ru"); the keyboard then has the letters of all.
    void setKeyboardLayouts(const QStringList &layouts) const;
    // Keys as xdotool names them ("Return", "shift+Tab"), typed into the focused window.
    void pressKeys(const QStringList &keys) const;
    void type(const QString &text, int millisecondsBetweenKeys = 0) const;
    // A left click at a place in the window's client area.
    void click(WindowId window, QPoint place) const;
    void movePointer(QPoint place) const;
    void moveWindow(WindowId window, QPoint place) const;
    // Drags with the left button from one place on the screen to another, by way of the middle,
    // as a person drags a window's border or corner.
    void drag(QPoint from, QPoint to) const;
    // Asks the window manager to make the window active.
    void activate(WindowId window) const;
    void minimize(WindowId window) const;
    // Asks the window manager to maximise the window, as its maximise box does.
    void maximize(WindowId window) const;
    // Asks the window manager to close the window, as its close box does.
    void requestClose(WindowId window) const;
    // Sends the window the request to close that the window manager sends it for its close box
    // (WM_DELETE_WINDOW), without the window manager: it reaches a program whose window manager
    // has stopped.
    void sendCloseRequest(WindowId window) const;
    // Gives the window the keyboard (the X input focus) without the window manager, as the window
    // manager does for the window it makes active.
    void giveFocus(WindowId window) const;

private:
    WindowId search(const QString &title, qint64 processId, bool onlyVisible) const;
    QByteArray run(const QString &program, const QStringList &arguments,
                   const QByteArray &input = {}) const;
    // Where xwininfo puts the window it is given; empty when it cannot be read.
    QRect geometry(const QStringList &target) const;
    // The numbers in a property's value; empty when the property is not set.
    QList<quint32> numbers(const QStringList &target, const QString &property) const;

    QProcessEnvironment programEnvironment;
};
