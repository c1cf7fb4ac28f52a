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
    void placeClient(const QRect &geometry) override { window->setGeometry(geometry); }
    void resizeClient(const QSize &size) override { window->windowHandle()->resize(size); }
    bool takesPlacementNow() const override { return true; }
    QRect workArea(const QScreen *screen, const std::optional<QRect> &monitor) const override
    {
        return monitor.value_or(screen->availableGeometry());
    }
    QList<QRect> monitors(const QScreen *screen) const override { return {screen->geometry()}; }
    bool handle(const QByteArray &, void *, qintptr *) override { return false; }

private:
    QWidget *window;
};

} // namespace

std::unique_ptr<TNativeWindow> TNativeWindow::create(QWidget *window)
{
    if (std::unique_ptr<TNativeWindow> system = desktopNativeWindow(window))
        return system;
    return std::make_unique<TWindowWithoutDesktop>(window);
}
