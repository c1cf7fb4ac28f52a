// The program started on an X server that takes only the clients that bring its authorization:
// without it, the program ends at once with exit code 1, and its own line says that
// authorization was refused rather than that no server is running.
#include "processes.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int timeoutMs = 30000;

// An authority file holding one cookie for any display of this machine, as xauth writes it:
// family, address, display number, protocol name and cookie, each but the family with its
// length before it, most significant byte first.
bool writeAuthority(const QString &path, const QByteArray &cookie)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    constexpr quint16 anyAddress = 0xffff;
    out << anyAddress;
    for (const QByteArray &field :
         {QByteArray(), QByteArray(), QByteArray("MIT-MAGIC-COOKIE-1"), cookie}) {
        out << quint16(field.size());
        out.writeRawData(field.constData(), int(field.size()));
    }
    return out.status() == QDataStream::Ok;
}

} // namespace

class tst_StartFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saysAuthorizationWasRefused_data();
    void saysAuthorizationWasRefused();

private:
    QTemporaryDir work;
    QProcess server;
    QString display;
};

void tst_StartFailures::initTestCase()
{
    QVERIFY(work.isValid());
    const QString authority = work.filePath(QStringLiteral("server authority"));
    QVERIFY(writeAuthority(authority, QByteArray::fromHex("00112233445566778899aabbccddeeff")));
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"),
                  authority, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    bool isNumber = false;
    const int number = firstLineOf(server, timeoutMs).toInt(&isNumber);
    QVERIFY2(isNumber, "Xvfb did not start");
    display = QStringLiteral(":%1").arg(number);

    QVERIFY(writeAuthority(work.filePath(QStringLiteral("wrong cookie")),
                           QByteArray::fromHex("ffeeddccbbaa99887766554433221100")));
}

void tst_StartFailures::cleanupTestCase()
{
    stopProcess(server, timeoutMs);
}

void tst_StartFailures::saysAuthorizationWasRefused_data()
{
    QTest::addColumn<QString>("authority"); // the file XAUTHORITY names, in the test's folder
    QTest::newRow("an authority file that is missing") << QStringLiteral("missing");
    QTest::newRow("an authority file with a cookie of another server")
        << QStringLiteral("wrong cookie");
}

void tst_StartFailures::saysAuthorizationWasRefused()
{
    QFETCH(QString, authority);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XAUTHORITY"), work.filePath(authority));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(timeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The X library writes the server's own reason before the program's line.
    const QByteArray lastLine = program.readAllStandardError().trimmed().split('\n').last();
    QCOMPARE(lastLine,
             QStringLiteral("morvalen: the X server of the display \"%1\" refused authorization; "
                            "set XAUTHORITY to its authority file")
                 .arg(display)
                 .toUtf8());
}

QTEST_GUILESS_MAIN(tst_StartFailures)
#include "tst_startfailures.moc"
