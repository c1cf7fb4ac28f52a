// What the program says to the window manager and hears from it directly, where Qt does not do
// it as the program needs: on an X11 desktop (linux/WindowManager.cpp) and on Windows
// (windows/WindowManager.cpp), where Windows does most of it itself.
#pragma once

#include <QByteArray>
#include <QRect>

class QScreen;
class QWindow;

// Whether a native event asks its window to close: the window manager's WM_DELETE_WINDOW, sent
// for the close box, the window menu and Alt+F4.
bool isCloseRequest(const QByteArray &eventType, const void *message);

// Gives the window manager the window's icon as the application icon's images, each at its own
// size (_NET_WM_ICON), from which it takes the size it shows. Qt would give it the images
// resampled at a device pixel ratio above 1, and convert each of them twice for every window it
// makes.
void setApplicationIcon(QWindow *window);

// Keeps the window, which is not shown yet, off the taskbar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER): the window manager drops a window's states
// whenever it is hidden, so this is done for every showing.
void keepOffTaskbar(QWindow *window);

// The part of the screen that the desktop's panels leave to windows, in its device-independent
// pixels. On an X11 desktop of several monitors, Qt gives the whole monitor; the work area is
// then the one the window manager publishes for each monitor (_GTK_WORKAREAS_D<n>), else the
// monitor less the struts of the dock windows over it.
QRect workAreaOf(const QScreen *screen);
