// The identity the running program gives itself is the one it is installed under: the desktop
// file that starts it, whose name desktops match its windows against, and the version.
#include "Application.h"

#include <QGuiApplication>
#include <QTest>

class tst_Identity : public QObject
{
    Q_OBJECT
private slots:
    void isTheInstalledOne();
};

void tst_Identity::isTheInstalledOne()
{
    TApplication application;
    application.Initialize();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(APP_ID));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(VERSION));
}

QTEST_APPLESS_MAIN(tst_Identity)
#include "tst_identity.moc"
