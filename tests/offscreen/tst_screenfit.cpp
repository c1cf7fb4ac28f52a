// How a window is fitted and placed as it shows and as its frame, monitor or system changes,
// with the frame, the monitors and their work areas made up by a stand-in native window. The
// offscreen screen is one 3286 x 1080 screen that the stand-in splits into two monitors, a
// 1366 x 768 laptop with a 40-pixel top panel and a 1920 x 1080 one on its right with a
// 40-pixel bottom panel, as an X server with Xinerama gives them.
#include "NativeWindow.h"
#include "ScreenFit.h"

#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>

namespace {

const QRect laptop(0, 0, 1366, 768);
const QRect laptopWorkArea(0, 40, 1366, 728);
const QRect external(1366, 0, 1920, 1080);
const QRect externalWorkArea(1366, 0, 1920, 1040);
const QMargins titled(4, 24, 4, 4);

class TStandInWindow final : public TNativeWindow
{
public:
    explicit TStandInWindow(QWidget *window)
        : window(window)
    {
    }

    // Tells a frame, as a window manager does once it has framed the window.
    void tellFrame(const QMargins &told)
    {
        told_ = told;
        emit frameChanged();
    }
    void setTakesPlacement(bool takes) { takes_ = takes; }

    std::optional<QMargins> frame() const override { return told_; }
    void show(const std::function<void()> &show) override { show(); }
    void hide(const std::function<void()> &hide) override { hide(); }
    // The offscreen screen's device pixels are its device-independent ones.
    QRect clientGeometry() const override { return window->geometry(); }
    void placeClient(const QPoint &place, const QSize &size) override
    {
        window->setGeometry(QRect(place, size));
    }
    void resize(const std::function<void()> &resize) override { resize(); }
    bool takesPlacementNow() const override { return takes_; }
    QRect workArea(const QScreen *, const std::optional<QRect> &monitor) const override
    {
        return monitor == external ? externalWorkArea : laptopWorkArea;
    }
    QList<QRect> monitors(const QScreen *) const override { return {laptop, external}; }
    bool handle(const QByteArray &, void *, qintptr *) override { return false; }

private:
    QWidget *window;
    std::optional<QMargins> told_;
    bool takes_ = true;
};

// A window whose layout is its designed size times the layout scale, rounded down.
class TFittedWidget final : public QWidget, public TFitLayout
{
public:
    TFittedWidget(const QSize &designed, TPosition position, bool fixedSize,
                  const TFittedWidget *owner = nullptr)
        : designed(designed),
          fixedSize(fixedSize)
    {
        layOut(1);
        create();
        native = std::make_unique<TStandInWindow>(this);
        fit = std::make_unique<TScreenFit>(this, *native, *this, position,
                                           owner ? owner->fit.get() : nullptr);
    }

    QSize sizeAtFullScale() const override { return designed; }
    void layOut(double layoutScale) override
    {
        const QSize scaled(int(std::floor(designed.width() * layoutScale + 1e-9)),
                           int(std::floor(designed.height() * layoutScale + 1e-9)));
        if (fixedSize)
            setFixedSize(scaled);
        else
            resize(scaled);
    }
    QRect framed() const { return geometry().marginsAdded(native->frame().value_or(QMargins())); }

    QSize designed;
    bool fixedSize;
    std::unique_ptr<TStandInWindow> native;
    std::unique_ptr<TScreenFit> fit;
};

QRect centredIn(const QRect &area, const QSize &size)
{
    return QRect(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

class tst_ScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firstShowing_data();
    void firstShowing();
    void ownedWindowFollowsItsOwner();
    void takenToTheOtherMonitor();
    void fitPutOffWhileTheSystemTakesNoPlace();
};

void tst_ScreenFit::init()
{
    // The window with no place yet opens on the monitor that holds the pointer.
    QCursor::setPos(laptop.center());
}

void tst_ScreenFit::firstShowing_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<bool>("frameToldBeforeShowing");
    QTest::addColumn<QRect>("expectedFramed");

    const QSize fits(800, 600);
    const QRect centred = centredIn(laptopWorkArea, fits.grownBy(titled));
    QTest::newRow("frame told before showing: centred by it at once") << fits << true << centred;
    QTest::newRow("frame told once shown: placed again by it") << fits << false << centred;
    // 1000 x 900 scaled to 700 pixels of client height: 777 x 700 with the frame 785 x 728.
    QTest::newRow("too tall: scaled down to fill the work area's height")
        << QSize(1000, 900) << false << QRect(290, 40, 785, 728);
    // Three quarters at most: 1800 x 1350, then cut to the work area less the frame.
    QTest::newRow("too large even at three quarters: cut to the work area")
        << QSize(2400, 1800) << true << laptopWorkArea;
}

void tst_ScreenFit::firstShowing()
{
    QFETCH(QSize, designed);
    QFETCH(bool, frameToldBeforeShowing);
    QFETCH(QRect, expectedFramed);

    TFittedWidget window(designed, poScreenCenter, false);
    if (frameToldBeforeShowing)
        window.native->tellFrame(titled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!frameToldBeforeShowing) {
        // Placed by no frame so far: its client area centred as if it had none.
        QCOMPARE(window.geometry().topLeft(), centredIn(laptopWorkArea, window.size()).topLeft());
        window.native->tellFrame(titled);
    }
    QTRY_COMPARE(window.framed(), expectedFramed);
}

void tst_ScreenFit::ownedWindowFollowsItsOwner()
{
    TFittedWidget owner(QSize(800, 600), poScreenCenter, false);
    owner.native->tellFrame(titled);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QTRY_COMPARE(owner.framed(), centredIn(laptopWorkArea, QSize(808, 628)));

    TFittedWidget owned(QSize(400, 300), poMainFormCenter, true, &owner);
    owned.native->tellFrame(titled);
    owned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owned));
    QTRY_COMPARE(owned.framed(), centredIn(owner.framed(), QSize(408, 328)));

    // Moved by the user and closed, it opens where it was left.
    const QRect left(QPoint(40, 80), owned.framed().size());
    owned.setGeometry(left.marginsRemoved(titled));
    QTRY_COMPARE(owned.framed(), left);
    owned.hide();
    owned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owned));
    QTRY_COMPARE(owned.framed(), left);

    // The owner taken to the other monitor meanwhile, it follows there, keeping its offset from
    // the monitor's corner.
    owned.hide();
    owner.setGeometry(QRect(external.topLeft() + QPoint(200, 200), owner.size()));
    owned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owned));
    QTRY_COMPARE(owned.framed(), left.translated(external.topLeft()));
}

void tst_ScreenFit::takenToTheOtherMonitor()
{
    // Fitted on the external monitor, and then too tall for the laptop's.
    TFittedWidget window(QSize(1000, 900), poScreenCenter, false);
    window.native->tellFrame(titled);
    QCursor::setPos(external.center());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.framed(), centredIn(externalWorkArea, QSize(1008, 928)));
    // Fitted once shown, by the frame it was shown with.
    QCoreApplication::sendPostedEvents();

    // Dropped mostly on the laptop, under its panel: scaled down to fit it and moved inside.
    window.setGeometry(QRect(QPoint(100, 20), window.size()));
    QTRY_COMPARE(window.size(), QSize(777, 700));
    QCOMPARE(window.framed(),
             QRect(QPoint(100 - titled.left(), laptopWorkArea.top()), QSize(785, 728)));
}

void tst_ScreenFit::fitPutOffWhileTheSystemTakesNoPlace()
{
    TFittedWidget window(QSize(800, 600), poScreenCenter, false);
    window.native->setTakesPlacement(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect unframedPlace = window.geometry();
    window.native->tellFrame(titled);
    // A while later it is still where the system left it.
    QVERIFY(!QTest::qWaitFor([&] { return window.geometry() != unframedPlace; }, 500));
    window.native->setTakesPlacement(true);
    QTRY_COMPARE(window.framed(), centredIn(laptopWorkArea, QSize(808, 628)));
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"
