// What the program says to the window manager and hears from it directly, where Qt does not do
// it as the program needs: on an X11 desktop (linux/WindowManager.cpp) and on Windows
// (windows/WindowManager.cpp), where Windows does most of it itself.
#pragma once

#include <QByteArray>
#include <Qt>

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

// The frame's boxes for a window whose client area keeps one size: on Windows all of them, the
// maximise box too, as keepFixedSize answers it; on X all but the maximise box, as window
// managers do not maximise a window of fixed size and the box would do nothing.
Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags);

// Keeps a window of fixed size at its size through whatever asks its frame to change (a border
// or corner dragged, a resize, a maximise), as keptFrame says, where the system asks the window
// itself: on Windows, by its messages; true where the message is answered in full. On X the
// window manager keeps the size the window's size hints give it.
bool keepFixedSize(QWindow *window, const QByteArray &eventType, void *message, qintptr *result);
