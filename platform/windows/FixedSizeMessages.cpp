#include "FixedSizeMessages.h"
#include "FixedSize.h"

#include <QRect>

namespace {

QRect toQRect(const RECT &rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

RECT toRECT(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

MONITORINFO monitorOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor;
}

// The window's frame around a client area of this size, by its frame now; empty while the
// window has no client area yet, or is minimised.
QSize frameAround(HWND window, const QSize &client)
{
    RECT frame;
    RECT clientNow;
    if (IsIconic(window) || !GetWindowRect(window, &frame) || !GetClientRect(window, &clientNow)
        || clientNow.right <= 0 || clientNow.bottom <= 0)
        return {};
    return client
        + QSize(frame.right - frame.left - clientNow.right,
                frame.bottom - frame.top - clientNow.bottom);
}

// Posted where the frame may have been resized before the window was asked, as the window
// manager of an X display does under Wine, which then leaves the frame as the window manager
// made it: once the request is done, the frame is given the kept size again.
UINT frameKeptMessage()
{
    static const UINT message = RegisterWindowMessageW(L"Morvalen fixed frame kept");
    return message;
}

// Under Wine, the X window manager that maximised a window restores it to where it was when
// the window asks for another place, and may do so after the place asked for: the window would
// end where it was before the maximise, at the maximised size. For a moment after a maximise,
// every place asked for is the maximised one.
constexpr ULONGLONG maximizedPlaceHeldMs = 2000;
const wchar_t maximizedPlaceHeldUntil[] = L"Morvalen maximised place held until";

void holdMaximizedPlace(HWND window)
{
    const auto until = static_cast<quintptr>(GetTickCount64() + maximizedPlaceHeldMs);
    SetPropW(window, maximizedPlaceHeldUntil, reinterpret_cast<HANDLE>(until));
}

bool maximizedPlaceHeld(HWND window)
{
    const auto until = reinterpret_cast<quintptr>(GetPropW(window, maximizedPlaceHeldUntil));
    if (until == 0)
        return false;
    if (GetTickCount64() < until)
        return true;
    RemovePropW(window, maximizedPlaceHeldUntil);
    return false;
}

} // namespace

bool keepFixedClientSize(const MSG &message, const QSize &client, qintptr *result)
{
    const HWND window = message.hwnd;
    if (message.message == WM_NCHITTEST) {
        // Qt gives the borders of a window of fixed size no grip; with Windows' own they can be
        // dragged, and WM_SIZING turns the drag into a move.
        *result = DefWindowProcW(window, message.message, message.wParam, message.lParam);
        return true;
    }
    if (message.message == WM_ENTERSIZEMOVE || message.message == WM_NCDESTROY) {
        // A move the user begins, or the window's end, lets go of a maximised place held.
        RemovePropW(window, maximizedPlaceHeldUntil);
        return false;
    }
    if (message.message == frameKeptMessage()) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        *result = 0;
        return true;
    }
    const QSize frame = frameAround(window, client);
    if (frame.isEmpty())
        return false;
    const MONITORINFO monitor = monitorOf(window);
    const QRect workArea = toQRect(monitor.rcWork);
    const QRect maximized = keptFrame({}, TFrameRequest::Maximized, frame, workArea);
    switch (message.message) {
    case WM_GETMINMAXINFO: {
        // The maximised place is counted from the monitor's corner, not the desktop's.
        auto *limits = reinterpret_cast<MINMAXINFO *>(message.lParam);
        limits->ptMaxSize = {frame.width(), frame.height()};
        limits->ptMaxPosition = {maximized.left() - monitor.rcMonitor.left,
                                 maximized.top() - monitor.rcMonitor.top};
        limits->ptMinTrackSize = limits->ptMaxSize;
        limits->ptMaxTrackSize = limits->ptMaxSize;
        *result = 0;
        return true;
    }
    case WM_SYSCOMMAND:
        // The maximise box, the title bar's double click and the window menu place the window
        // where maximising would. Left in the maximised state, it would be stretched to the
        // work area by the window manager of an X display under Wine.
        if ((message.wParam & 0xFFF0) != SC_MAXIMIZE)
            return false;
        holdMaximizedPlace(window);
        SetWindowPos(window, nullptr, maximized.x(), maximized.y(), maximized.width(),
                     maximized.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessageW(window, frameKeptMessage(), 0, 0);
        *result = 0;
        return true;
    case WM_SIZING: {
        // The rectangle being dragged, as the drag shows it.
        auto *dragged = reinterpret_cast<RECT *>(message.lParam);
        *dragged = toRECT(keptFrame(toQRect(*dragged), TFrameRequest::Normal, frame, workArea));
        *result = TRUE;
        return true;
    }
    case WM_WINDOWPOSCHANGING: {
        // Every other request for a size, and while the window is or was just maximised, for a
        // place; Qt and Windows then go on with the kept one.
        auto *position = reinterpret_cast<WINDOWPOS *>(message.lParam);
        const bool maximized = IsZoomed(window) || maximizedPlaceHeld(window);
        const bool moved = !(position->flags & SWP_NOMOVE);
        const bool resized = !(position->flags & SWP_NOSIZE);
        if (!resized && !(maximized && moved))
            return false;
        RECT current;
        GetWindowRect(window, &current);
        const QRect requested(
            moved ? QPoint(position->x, position->y) : QPoint(current.left, current.top),
            resized ? QSize(position->cx, position->cy)
                    : QSize(current.right - current.left, current.bottom - current.top));
        const QRect kept =
            keptFrame(requested, maximized ? TFrameRequest::Maximized : TFrameRequest::Normal,
                      frame, workArea);
        if (kept != requested)
            PostMessageW(window, frameKeptMessage(), 0, 0);
        position->x = kept.x();
        position->y = kept.y();
        position->cx = kept.width();
        position->cy = kept.height();
        position->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        return false;
    }
    default:
        return false;
    }
}
