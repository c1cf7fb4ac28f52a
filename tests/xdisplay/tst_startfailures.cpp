// The program started where it cannot work: on an X server that takes only the clients that
// bring its authorization, without it; on a screen the server lacks; on a server that takes the
// connection and never answers, on this machine or over the network; with a scale that would
// show nothing, or a platform named with escape sequences; on Wayland where no compositor runs
// or one never answers. Each time it ends within seconds with exit code 1, and the one line on
// standard error is its own and says why, the display's and the platform's names escaped:
// nothing from the X library before it. And where the X server ends under it, it says so in a
// line of its own.
#include "processes.h"
#include "x11display.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int timeoutMs = 30000;
// The program waits a few seconds for a server that does not answer; this leaves room for a
// busy machine.
constexpr qint64 longestMs = 15000;

const QByteArray cookie = QByteArray::fromHex("00112233445566778899aabbccddeeff");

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

// Starts Xvfb on a free display, taking the clients that bring a cookie of this authority file
// or, with none, any client; gives its number, or -1 where it does not start.
int startServer(QProcess &server, const QString &authority = {})
{
    server.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    if (!authority.isEmpty())
        arguments << QStringLiteral("-auth") << authority;
    server.start(QStringLiteral("Xvfb"), arguments);
    bool isNumber = false;
    const int number = firstLineOf(server, timeoutMs).toInt(&isNumber);
    return isNumber ? number : -1;
}

QProcessEnvironment environmentFor(const QString &display, const QString &authority)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XAUTHORITY"), authority);
    return environment;
}

// A socket that takes connections, as far as the system queues them, and never answers, as a
// stopped server's does; -1 where it cannot be made.
int listenSilently(int domain, const sockaddr *address, socklen_t size)
{
    const int listening = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening >= 0 && (bind(listening, address, size) != 0 || listen(listening, 8) != 0)) {
        close(listening);
        return -1;
    }
    return listening;
}

int listenSilentlyAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return listenSilently(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

// As an X server of another machine listens, on the TCP port of its display's number; the
// display's number is given, or -1 where no port is free.
int listenSilentlyAsDisplay(int &listening)
{
    for (int number = 100; number < 200; ++number) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening =
            listenSilently(AF_INET, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        if (listening >= 0)
            return number;
    }
    return -1;
}

// Which server a row's program is started on.
enum class Server { Answering, Stopped, SilentOverTcp };

} // namespace

class tst_StartFailures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void saysWhyInOneLine_data();
    void saysWhyInOneLine();
    void saysTheServerWasLost();

private:
    QTemporaryDir work;
    QProcess server;
    QProcess silentServer;
    QString display;
    QString silentDisplay;
    int silentCompositor = -1;
    int silentTcpServer = -1;
    QString silentTcpDisplay;
};

void tst_StartFailures::initTestCase()
{
    QVERIFY(work.isValid());
    const QString authority = work.filePath(QStringLiteral("right cookie"));
    QVERIFY(writeAuthority(authority, cookie));
    const int number = startServer(server, authority);
    QVERIFY2(number >= 0, "Xvfb did not start");
    display = QStringLiteral(":%1").arg(number);

    // A server that takes connections and never answers, as a stopped one does.
    const int silentNumber = startServer(silentServer, authority);
    QVERIFY2(silentNumber >= 0, "Xvfb did not start");
    silentDisplay = QStringLiteral(":%1").arg(silentNumber);
    QCOMPARE(kill(pid_t(silentServer.processId()), SIGSTOP), 0);

    QVERIFY(writeAuthority(work.filePath(QStringLiteral("wrong cookie")),
                           QByteArray::fromHex("ffeeddccbbaa99887766554433221100")));
    QCOMPARE(mkfifo(QFile::encodeName(work.filePath(QStringLiteral("a pipe"))).constData(), 0600),
             0);
    silentCompositor = listenSilentlyAt(work.filePath(QStringLiteral("silent compositor")));
    QVERIFY(silentCompositor >= 0);
    const int tcpNumber = listenSilentlyAsDisplay(silentTcpServer);
    QVERIFY2(tcpNumber >= 0, "no TCP port free for a display");
    silentTcpDisplay = QStringLiteral("127.0.0.1:%1").arg(tcpNumber);
}

void tst_StartFailures::cleanupTestCase()
{
    for (const int listening : {silentCompositor, silentTcpServer}) {
        if (listening >= 0)
            close(listening);
    }
    if (silentServer.state() != QProcess::NotRunning)
        kill(pid_t(silentServer.processId()), SIGCONT);
    stopProcess(silentServer, timeoutMs);
    stopProcess(server, timeoutMs);
}

void tst_StartFailures::saysWhyInOneLine_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("screen");    // after the display's number: ".7"
    QTest::addColumn<QString>("authority"); // the file XAUTHORITY names, in the test's folder
    // More of the environment, "NAME=value"; %2 in a value is the test's folder, the user's own.
    QTest::addColumn<QStringList>("settings");
    // What the program says, but for its name; the display's name is %1, the test's folder %2.
    QTest::addColumn<QString>("line");
    // Or, where the line goes on with what the machine has, how it starts.
    QTest::addColumn<QString>("lineStart");

    const QString refused = QStringLiteral("the X server of the display \"%1\" refused "
                                           "authorization; set XAUTHORITY to its authority file");
    const auto noCompositor = [](const QString &socket) {
        return QStringLiteral(
                   "QT_QPA_PLATFORM asks for Wayland, and no compositor listens at \"%2/")
            + socket + QStringLiteral("\"; start one, or set QT_QPA_PLATFORM to xcb for X11");
    };
    // clang-format off
    QTest::newRow("an authority file that is missing")
        << Server::Answering << "" << "missing" << QStringList() << refused << "";
    QTest::newRow("an authority file with a cookie of another server")
        << Server::Answering << "" << "wrong cookie" << QStringList() << refused << "";
    QTest::newRow("an authority file that is a pipe: not read, as none")
        << Server::Answering << "" << "a pipe" << QStringList() << refused << "";
    QTest::newRow("a screen that the server lacks")
        << Server::Answering << ".7" << "right cookie" << QStringList()
        << "the X server of the display \"%1\" has no screen 7; its screens are numbered from 0 to 0"
        << "";
    QTest::newRow("a server that never answers")
        << Server::Stopped << "" << "right cookie" << QStringList()
        << "the X server of the display \"%1\" does not answer" << "";
    QTest::newRow("a server of another machine that never answers")
        << Server::SilentOverTcp << "" << "right cookie" << QStringList()
        << "the X server of the display \"%1\" does not answer" << "";
    QTest::newRow("a scale of 0")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_SCALE_FACTOR=0"}
        << "QT_SCALE_FACTOR is no number above 0; set it to one, or unset it" << "";
    QTest::newRow("a scale below 0")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_SCALE_FACTOR=-1"}
        << "QT_SCALE_FACTOR is no number above 0; set it to one, or unset it" << "";
    QTest::newRow("a platform named with an escape sequence and a quote")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_QPA_PLATFORM=wa\x1b[31myl\"and"}
        << "" << "Qt has no platform plugin \"wa\\u001b[31myl\\\"and\" (set in QT_QPA_PLATFORM); it has: ";
    QTest::newRow("a platform named at length")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_QPA_PLATFORM=" + QString(5000, 'w')}
        << "" << "Qt has no platform plugin \"" + QString(80, 'w') + "... (5000 characters)\"";
    QTest::newRow("Wayland with no compositor in the runtime folder")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=%2"}
        << noCompositor("wayland-0") << "";
    QTest::newRow("Wayland with a compositor's name that names nothing")
        << Server::Answering << "" << "right cookie"
        << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=%2", "WAYLAND_DISPLAY=nothing here"}
        << noCompositor("nothing here") << "";
    QTest::newRow("Wayland with a compositor that never answers")
        << Server::Answering << "" << "right cookie"
        << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=%2", "WAYLAND_DISPLAY=silent compositor"}
        << "QT_QPA_PLATFORM asks for Wayland, and the compositor at \"%2/silent compositor\" does "
           "not answer; set QT_QPA_PLATFORM to xcb for X11" << "";
    QTest::newRow("Wayland without a runtime folder")
        << Server::Answering << "" << "right cookie" << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR="}
        << "QT_QPA_PLATFORM asks for Wayland, and no compositor can be reached without a runtime "
           "folder of the user's own (XDG_RUNTIME_DIR); set QT_QPA_PLATFORM to xcb for X11" << "";
    // clang-format on
}

void tst_StartFailures::saysWhyInOneLine()
{
    QFETCH(Server, server);
    QFETCH(QString, screen);
    QFETCH(QString, authority);
    QFETCH(QStringList, settings);
    QFETCH(QString, line);
    QFETCH(QString, lineStart);
    const QString shownDisplay = (server == Server::Stopped             ? silentDisplay
                                      : server == Server::SilentOverTcp ? silentTcpDisplay
                                                                        : display)
        + screen;
    QProcessEnvironment environment = environmentFor(shownDisplay, work.filePath(authority));
    for (const QString &setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0),
                           setting.section(QLatin1Char('='), 1).replace("%2", work.path()));
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer sinceStart;
    sinceStart.start();
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    const bool ended = program.waitForFinished(timeoutMs);
    const qint64 took = sinceStart.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished();
        QFAIL("still running");
    }
    QVERIFY2(took <= longestMs, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(said.count(QLatin1Char('\n')), 1);
    if (lineStart.isEmpty())
        QCOMPARE(said,
                 QStringLiteral("morvalen: ")
                     + QString(line).replace("%1", shownDisplay).replace("%2", work.path()) + '\n');
    else
        QVERIFY2(said.startsWith(QStringLiteral("morvalen: ") + lineStart), qPrintable(said));
}

void tst_StartFailures::saysTheServerWasLost()
{
    // A server that takes any client, as the tools that look at its windows bring no cookie.
    QProcess ending;
    const int number = startServer(ending);
    QVERIFY2(number >= 0, "Xvfb did not start");
    const QString endingDisplay = QStringLiteral(":%1").arg(number);
    QProcess program;
    program.setProcessEnvironment(environmentFor(endingDisplay, work.filePath("missing")));
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(timeoutMs), qPrintable(program.errorString()));
    const X11Display onTheDisplay(endingDisplay);
    QTRY_VERIFY_WITH_TIMEOUT(onTheDisplay.visibleWindow(QStringLiteral("Morvalen")) != 0,
                             timeoutMs);
    ending.kill();
    ending.waitForFinished(timeoutMs);
    QVERIFY(program.waitForFinished(timeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
             QStringLiteral("morvalen: the connection to the X server of the display \"%1\" was "
                            "lost\n")
                 .arg(endingDisplay));
}

QTEST_GUILESS_MAIN(tst_StartFailures)
#include "tst_startfailures.moc"
