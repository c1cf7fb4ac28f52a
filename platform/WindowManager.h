// What the program says to the window manager and hears from it directly, where Qt does not do
// it as the program needs: on an X11 desktop (linux/WindowManager.cpp) and on Windows
// (windows/WindowManager.cpp), where Windows does most of it itself.
#pragma once

#include <QByteArray>

class QWindow;

// Whether a native event is a person turning to its window: a click or a key in it, its
// restoring from minimised, or a request to close it (the window manager's WM_DELETE_WINDOW,
// sent for the close box, the window menu and Alt+F4). Not the window manager giving it the
// focus, which it does on its own when another window is minimised.
bool isTurnToWindow(const QByteArray &eventType, const void *message);

// Gives the window manager the window's icon as the application icon's images, each at its own
// size (_NET_WM_ICON), from which it takes the size it shows. Qt would give it the images
// resampled at a device pixel ratio above 1, and convert each of them twice for every window it
// makes.
void setApplicationIcon(QWindow *window);

// Keeps the window, which is not shown yet, off the taskbar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER): the window manager drops a window's states
// whenever it is hidden, so this is done for every showing.
void keepOffTaskbar(QWindow *window);
