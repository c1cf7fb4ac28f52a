#include "NativeWindow.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// A window on one of Qt's platforms with no desktop around it: nothing frames it, and its screen
// is all its own.
class TWindowWithoutDesktop final : public TNativeWindow
{
public:
    explicit TWindowWithoutDesktop(QWidget *window)
        : window(window)
    {
    }

    std::optional<QMargins> frame() const override
    {
        // Nothing tells one: the window keeps the fit and the place it was shown with.
        return std::nullopt;
    }
    void show(const std::function<void()> &show) override { show(); }
    void hide(const std::function<void()> &hide) override { hide(); }
    QRect clientGeometry() const override
    {
        return inDevicePixels(window->geometry(), window->screen());
    }
    void placeClient(const QPoint &place, const QSize &size) override
    {
        window->setGeometry(QRect(deviceIndependentPlace(place, window->screen()), size));
    }
    void resize(const std::function<void()> &resize) override { resize(); }
    bool takesPlacementNow() const override { return true; }
    QRect workArea(const QScreen *screen, const std::optional<QRect> &monitor) const override
    {
        return inDevicePixels(monitor.value_or(screen->availableGeometry()), screen);
    }
    QList<QRect> monitors(const QScreen *screen) const override { return {screen->geometry()}; }
    bool handle(const QByteArray &, void *, qintptr *) override { return false; }

private:
    QWidget *window;
};

} // namespace

QRect inDevicePixels(const QRect &area, const QScreen *screen)
{
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(origin + (area.topLeft() - origin) * ratio, area.size() * ratio);
}

QPoint deviceIndependentPlace(const QPoint &place, const QScreen *screen)
{
    const QPoint origin = screen->geometry().topLeft();
    return origin + (place - origin) / screen->devicePixelRatio();
}

std::unique_ptr<TNativeWindow> TNativeWindow::create(QWidget *window)
{
    if (std::unique_ptr<TNativeWindow> system = desktopNativeWindow(window))
        return system;
    return std::make_unique<TWindowWithoutDesktop>(window);
}
