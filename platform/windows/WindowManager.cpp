// What the program hears from the Windows desktop it runs on.
#include "System.h"

#include "FixedSizeMessages.h"

#include <QScreen>
#include <QWindow>
#include <cmath>
#include <windows.h>

bool isTurnToWindow(const QByteArray &eventType, const void *message)
{
    // Windows itself brings forward the window that holds up a window clicked or activated.
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *windowMessage = static_cast<const MSG *>(message);
    return windowMessage->message == WM_CLOSE;
}

bool isUndoneMapping(const QByteArray &, const void *)
{
    // Windows shows and minimises a window by its own calls, in the program's own order.
    return false;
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

bool isHeldByWindowManager(QWindow *)
{
    // Windows shows a hidden window again at once, whatever it was doing with it.
    return false;
}

bool isHoldChange(const QByteArray &, const void *)
{
    return false;
}

bool askForFrameExtents(QWindow *)
{
    // Windows frames a window as it is created.
    return false;
}

std::optional<QMargins> frameOf(QWindow *window)
{
    // Windows frames a window as it is created, and sizes and places it by its whole frame: the
    // resize borders too, which Qt leaves out of its frame margins as Windows 10 draws them
    // unseen. Rounded up to whole device-independent pixels, so that a window fitted by it fits.
    const auto handle = reinterpret_cast<HWND>(window->winId());
    RECT frame{};
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongW(handle, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(handle, GWL_EXSTYLE)), GetDpiForWindow(handle));
    const qreal ratio = window->devicePixelRatio();
    const auto pixels = [ratio](LONG devicePixels) { return int(std::ceil(devicePixels / ratio)); };
    return QMargins(pixels(-frame.left), pixels(-frame.top), pixels(frame.right),
                    pixels(frame.bottom));
}

bool keepSizeHintsExact(QWindow *)
{
    // Windows asks the window for its size limits, in its own pixels, as it sizes it.
    return false;
}

// Windows takes a window's size limits from the window itself, as it sizes it.
TWindowManagerHold::TWindowManagerHold(const QWindow *)
{
}
TWindowManagerHold::~TWindowManagerHold() = default;

std::optional<QPoint> clientPlaceInDevicePixels(QWindow *)
{
    // Qt places a window on Windows in the monitor's own pixels.
    return std::nullopt;
}

void moveClientInDevicePixels(QWindow *, QPoint)
{
}

bool isFrameExtentsChange(const QByteArray &, const void *)
{
    return false;
}

bool isSizeHintsChange(const QByteArray &, const void *)
{
    return false;
}

Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags)
{
    // Qt leaves the maximise box out of a window of fixed size unless every box is asked for.
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

bool keepFixedSize(QWindow *window, const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    return keepFixedClientSize(*static_cast<const MSG *>(message),
                               window->minimumSize() * window->devicePixelRatio(), result);
}

QRect workAreaOf(const QScreen *screen, const std::optional<QRect> &)
{
    // Windows gives each monitor's own work area.
    return screen->availableGeometry();
}

bool isPointerButtonHeld()
{
    return false;
}

QList<QRect> monitorsOf(const QScreen *)
{
    // Windows gives Qt each monitor as a screen of its own.
    return {};
}

int startShowCommand()
{
    STARTUPINFOW startUp{};
    startUp.cb = sizeof startUp;
    GetStartupInfoW(&startUp);
    return (startUp.dwFlags & STARTF_USESHOWWINDOW) ? startUp.wShowWindow : SW_SHOWNORMAL;
}
