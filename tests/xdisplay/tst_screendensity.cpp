// The built program on an X display of 100, 150 and 200 %, set as users set it: through
// QT_SCALE_FACTOR, or through Xft.dpi, as a desktop tells its programs. The windows take their
// sizes in device pixels, and their pictures show at the screen's own resolution: pixel for
// pixel at 100 and 200 %, and from the drawing at twice the size in between.
#include "imagecomparison.h"
#include "windowdefinitions.h"
#include "x11display.h"
#include "xserver.h"

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;
const QString assetsFolder = QStringLiteral(MORVALEN_ASSETS_DIR);

// A window of the program as its definition states it, and the picture it shows.
struct ShownWindow
{
    const TFormDefinition &definition;
    QString pictureName;

    QRect picture() const { return definedPlace(definedControl(definition, u"Image1"_s)); }
};

const ShownWindow mainWindowLayout{Form1Definition, u"opening-diagram"_s};
const ShownWindow resultsWindowLayout{Form2Definition, u"results-table"_s};

} // namespace

class tst_ScreenDensity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void shownAtTheScreensResolution_data();
    void shownAtTheScreensResolution();

private:
    void checkWindow(const ShownWindow &window, WindowId id, qreal ratio);
    WindowId waitForActiveWindow(const QString &title) const;

    XServer server;
    std::optional<X11Display> display;
    QProcess program;
};

void tst_ScreenDensity::initTestCase()
{
    // Room for the main window at 200 %.
    QVERIFY2(server.start(QSize(2560, 1920)), qPrintable(server.errorString()));
    display.emplace(server.displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
}

void tst_ScreenDensity::cleanup()
{
    program.kill();
    program.waitForFinished();
    display->setResources(QString());
    QTRY_VERIFY_WITH_TIMEOUT(display->clientWindows().isEmpty(), timeoutMs);
}

void tst_ScreenDensity::shownAtTheScreensResolution_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("throughXftDpi");
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        QTest::addRow("%g%% through QT_SCALE_FACTOR", ratio * 100) << ratio << false;
        QTest::addRow("%g%% through Xft.dpi", ratio * 100) << ratio << true;
    }
}

void tst_ScreenDensity::shownAtTheScreensResolution()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, throughXftDpi);

    QProcessEnvironment environment = display->environment();
    if (throughXftDpi)
        display->setResources(u"Xft.dpi: %1\n"_s.arg(qRound(96 * ratio)));
    else
        environment.insert(u"QT_SCALE_FACTOR"_s, QString::number(ratio));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const WindowId mainWindow = waitForActiveWindow(Form1Definition.Caption);
    QVERIFY2(mainWindow, "the main window did not show");
    checkWindow(mainWindowLayout, mainWindow, ratio);
    if (QTest::currentTestFailed())
        return;
    // Every size a desktop asks for, whatever the density.
    QList<int> iconSides;
    for (const QImage &icon : display->icons(mainWindow))
        iconSides << icon.width();
    std::ranges::sort(iconSides);
    QCOMPARE(iconSides, (QList<int>{16, 32, 48, 64, 128, 256}));

    display->pressKeys({u"Return"_s});
    const WindowId results = waitForActiveWindow(Form2Definition.Caption);
    QVERIFY2(results, "Return opened no Results window");
    checkWindow(resultsWindowLayout, results, ratio);
}

// The window's client area in device pixels, and its picture as the ratio calls for it.
void tst_ScreenDensity::checkWindow(const ShownWindow &window, WindowId id, qreal ratio)
{
    // Qt converts a window's edges to device pixels one by one, which may take a pixel off.
    const QSize expected = definedClientSize(window.definition) * ratio;
    QSize client;
    QTRY_VERIFY_WITH_TIMEOUT((client = display->clientArea(id).size(),
                              std::abs(client.width() - expected.width()) <= 1
                                  && std::abs(client.height() - expected.height()) <= 1),
                             timeoutMs);

    const QRect area(window.picture().topLeft() * ratio, window.picture().size() * ratio);
    const QImage own = decodedPicture(assetsFolder + u'/' + window.pictureName + u".jpg"_s);
    const QImage twice = decodedPicture(assetsFolder + u'/' + window.pictureName + u"@2x.jpg"_s);
    QVERIFY(!own.isNull() && !twice.isNull());
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = display->capture(id).copy(area).convertToFormat(QImage::Format_RGB32),
         ratio == 1       ? shown == own
             : ratio == 2 ? shown == twice
                          : !shown.isNull()),
        timeoutMs);
    if (ratio == 1 || ratio == 2)
        return;
    // In between, the drawing at twice the size, reduced, once the window has painted it: a
    // slow build may still show the area unpainted at the first capture.
    QString fault;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (fault = whyNotFromTwiceTheSize(
             display->capture(id).copy(area).convertToFormat(QImage::Format_RGB32), own, twice))
            .isEmpty(),
        qPrintable(fault), timeoutMs);
}

WindowId tst_ScreenDensity::waitForActiveWindow(const QString &title) const
{
    WindowId window = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            window = display->visibleWindow(title, program.processId());
            return window != 0 && display->activeWindow() == window;
        },
        timeoutMs);
    return shown ? window : 0;
}

QTEST_GUILESS_MAIN(tst_ScreenDensity)
#include "tst_screendensity.moc"
