// A window on the Windows desktop.
#include "NativeWindow.h"

#include "FixedSizeMessages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <windows.h>

namespace {

class TWin32Window final : public TNativeWindow
{
public:
    explicit TWin32Window(QWidget *window)
        : window(window)
    {
    }

    std::optional<QMargins> frame() const override;
    QRect clientGeometry() const override;
    void show(const std::function<void()> &show) override;
    void hide(const std::function<void()> &hide) override;
    void placeClient(const QPoint &place, const QSize &size) override;
    void resize(const std::function<void()> &resize) override;
    bool takesPlacementNow() const override;
    QRect workArea(const QScreen *screen, const std::optional<QRect> &monitor) const override;
    QList<QRect> monitors(const QScreen *screen) const override;
    bool handle(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    HWND handleOfWindow() const { return reinterpret_cast<HWND>(window->winId()); }

    QWidget *window;
};

std::optional<QMargins> TWin32Window::frame() const
{
    // Windows frames a window as it is created, and sizes and places it by its whole frame: the
    // resize borders too, which Qt leaves out of its frame margins as Windows 10 draws them
    // unseen.
    const HWND handle = handleOfWindow();
    RECT frame{};
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongW(handle, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongW(handle, GWL_EXSTYLE)), GetDpiForWindow(handle));
    return QMargins(int(-frame.left), int(-frame.top), int(frame.right), int(frame.bottom));
}

QRect TWin32Window::clientGeometry() const
{
    // Windows keeps a hidden window's place and size.
    RECT client{};
    GetClientRect(handleOfWindow(), &client);
    POINT place{};
    ClientToScreen(handleOfWindow(), &place);
    return QRect(int(place.x), int(place.y), int(client.right), int(client.bottom));
}

void TWin32Window::show(const std::function<void()> &show)
{
    // Windows shows a hidden window again at once, whatever it was doing with it; it gives no
    // taskbar button to a window that another one owns, as the main window owns every other.
    show();
}

void TWin32Window::hide(const std::function<void()> &hide)
{
    // The native window keeps its place in the monitor's own pixels while hidden.
    hide();
}

void TWin32Window::placeClient(const QPoint &place, const QSize &size)
{
    // Qt leaves a hidden window where it was, to the device pixel, where it is asked for the
    // place it has.
    window->setGeometry(QRect(deviceIndependentPlace(place, window->screen()), size));
    // Qt places the window at the device pixel nearest its device-independent place, which at a
    // ratio such as 150 % may be a pixel past the one asked for. Windows places it by its frame.
    if (clientGeometry().topLeft() == place)
        return;
    const QMargins frame = this->frame().value_or(QMargins());
    SetWindowPos(handleOfWindow(), nullptr, place.x() - frame.left(), place.y() - frame.top(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::resize(const std::function<void()> &resize)
{
    // Windows asks the window for its size limits, in its own pixels, as it sizes it.
    resize();
}

bool TWin32Window::takesPlacementNow() const
{
    // Windows takes a window's new place and size at any moment, a drag going on too.
    return true;
}

QRect TWin32Window::workArea(const QScreen *screen, const std::optional<QRect> &) const
{
    // Windows gives Qt each monitor as a screen, with its own work area.
    return inDevicePixels(screen->availableGeometry(), screen);
}

QList<QRect> TWin32Window::monitors(const QScreen *screen) const
{
    return {screen->geometry()};
}

bool TWin32Window::handle(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG &windowMessage = *static_cast<const MSG *>(message);
    // A window of fixed size keeps its client area through whatever asks its frame to change (a
    // border or corner dragged, a resize, a maximise), as Windows asks the window itself.
    const QWindow *native = window->windowHandle();
    if (native->minimumSize() == native->maximumSize()
        && keepFixedClientSize(windowMessage, native->minimumSize() * native->devicePixelRatio(),
                               result))
        return true;
    // Windows itself brings forward the window that holds up a window clicked or activated, but
    // not one asked to close.
    if (windowMessage.message == WM_CLOSE)
        emit turnedTo();
    return false;
}

} // namespace

std::unique_ptr<TNativeWindow> desktopNativeWindow(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return nullptr;
    return std::make_unique<TWin32Window>(window);
}

Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags)
{
    // Qt leaves the maximise box out of a window of fixed size unless every box is asked for.
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}
