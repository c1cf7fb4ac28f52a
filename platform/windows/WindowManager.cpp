// What the program hears from the Windows desktop it runs on.
#include "System.h"

#include <QScreen>
#include <windows.h>

bool isCloseRequest(const QByteArray &eventType, const void *message)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *windowMessage = static_cast<const MSG *>(message);
    return windowMessage->message == WM_CLOSE;
}

void setApplicationIcon(QWindow *)
{
    // Windows takes a window's icons from the application's icon, at each size it draws.
}

void keepOffTaskbar(QWindow *)
{
    // Windows gives no taskbar button to a window that another one owns, as the main window
    // owns every other.
}

QRect workAreaOf(const QScreen *screen)
{
    // Windows gives each monitor's own work area.
    return screen->availableGeometry();
}

int startShowCommand()
{
    STARTUPINFOW startUp{};
    startUp.cb = sizeof startUp;
    GetStartupInfoW(&startUp);
    return (startUp.dwFlags & STARTF_USESHOWWINDOW) ? startUp.wShowWindow : SW_SHOWNORMAL;
}
