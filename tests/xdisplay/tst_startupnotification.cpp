// Started by a launcher that shows the program starting (its desktop entry says
// StartupNotify=true), the program ends the launcher's notice once its main window is shown: it
// sends "remove" with the ID the launcher gave it in DESKTOP_STARTUP_ID, as launchers wait for.
#include "programondisplay.h"
#include "startupmessages.h"
#include "x11display.h"
#include "xserver.h"

#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int timeoutMs = 10000;

} // namespace

class tst_StartupNotification : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void endsTheLaunchersNoticeOnceShown_data();
    void endsTheLaunchersNoticeOnceShown();

private:
    std::optional<XServer> server;
    std::optional<X11Display> display;
    ProgramProcess program;
};

void tst_StartupNotification::cleanup()
{
    program.kill();
    program.waitForFinished();
    display.reset();
    server.reset();
}

void tst_StartupNotification::endsTheLaunchersNoticeOnceShown_data()
{
    QTest::addColumn<QString>("windowManager");
    QTest::addColumn<QString>("id");

    // IDs as launchers make them: the launcher, its process, the host and the program, and the
    // time of the click that started it.
    QTest::newRow("under openbox") << u"openbox"_s << u"launcher-1407-host-morvalen-0_TIME8611"_s;
    QTest::newRow("under metacity, which listens for the notices too")
        << u"metacity"_s << u"panel/morvalen/2-1408-host_TIME8712"_s;
}

void tst_StartupNotification::endsTheLaunchersNoticeOnceShown()
{
    QFETCH(QString, windowManager);
    QFETCH(QString, id);

    server.emplace();
    QVERIFY2(server->start(QSize(1280, 1024), windowManager), qPrintable(server->errorString()));
    display.emplace(server->displayName());
    QTRY_VERIFY_WITH_TIMEOUT(display->hasWindowManager(), timeoutMs);
    StartupMessages launcher;
    QVERIFY(launcher.listen(server->displayName()));

    QProcessEnvironment environment = display->environment();
    environment.insert(u"DESKTOP_STARTUP_ID"_s, id);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QString removed = u"remove: ID="_s + id;
    QTRY_VERIFY2_WITH_TIMEOUT(launcher.heard().contains(removed),
                              qPrintable(u"heard: "_s + launcher.heard().join(u" | "_s)),
                              timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(display->visibleWindow(u"Morvalen"_s, program.processId()), timeoutMs);
    QCOMPARE(launcher.heard(), QStringList{removed});
}

QTEST_GUILESS_MAIN(tst_StartupNotification)
#include "tst_startupnotification.moc"
