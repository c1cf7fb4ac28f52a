// The desktop's request to close a window, as it reaches the program in native events.
#pragma once

#include <QByteArray>

// Whether a native event asks its window to close: the window manager's WM_DELETE_WINDOW on
// X11, sent for the close box, the window menu and Alt+F4.
bool isCloseRequest(const QByteArray &eventType, const void *message);
