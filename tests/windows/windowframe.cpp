// windowframe TITLE: prints the place and size of the visible window titled TITLE as Windows
// has them, frame included, in the screen's pixels: "x y width height", then the same of its
// monitor's work area. Exits with 1 when there is no such window.
#include <cstdio>
#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    // In the monitor's own pixels, as the program sees them.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HWND window = argc == 2 ? FindWindowW(nullptr, argv[1]) : nullptr;
    RECT frame;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!window || !IsWindowVisible(window) || !GetWindowRect(window, &frame)
        || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return 1;
    const RECT &work = monitor.rcWork;
    std::printf("%ld %ld %ld %ld\n%ld %ld %ld %ld\n", frame.left, frame.top,
                frame.right - frame.left, frame.bottom - frame.top, work.left, work.top,
                work.right - work.left, work.bottom - work.top);
    return 0;
}
