// The program started where it cannot work: on an X server that takes only the clients that
// bring its authorization, without it; on a screen the server lacks; on a server that takes the
// connection and never answers, on this machine or over the network; with a scale that would
// show nothing, or a platform named with escape sequences; on Wayland where no compositor runs
// or one never answers. Each time it ends within seconds with exit code 1, and the one line on
// standard error is its own and says why, the display's and the platform's names escaped:
// nothing from the X library before it. And where the X server ends under it, at any moment of
// its start or after, it says so in a line of its own: never a crash, never another library's
// words.
#include "processes.h"
#include "x11display.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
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

// A socket at an X display's abstract address, as the X library tries it first on this machine;
// -1 where it cannot be had.
int xSocket(int number, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                     "/tmp/.X11-unix/X%d", number);
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    const auto *at = reinterpret_cast<const sockaddr *>(&address);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0
        && (listening ? bind(socket, at, size) != 0 || listen(socket, 8) != 0
                      : ::connect(socket, at, size) != 0)) {
        close(socket);
        return -1;
    }
    return socket;
}

// Stands as a display of its own for an X server, passing each connection on to it in turn,
// and ends, as a server that is killed does, once the server has sent a given number of
// packets (the connection's set-up answer, then each reply, event or error) on a given one of
// its connections: from then on it takes none. The moment is counted in what the program gets,
// not in time, so that each row ends the server at the same step of the program's start on
// any machine.
class EndingServer
{
public:
    EndingServer(int serverNumber, int connection, int packets)
        : server(serverNumber),
          endingConnection(connection),
          packetsBeforeEnd(packets)
    {
        for (int candidate = 300; candidate < 400 && listening < 0; ++candidate) {
            listening = xSocket(candidate, true);
            number = candidate;
        }
        if (listening >= 0 && pipe2(wake, O_CLOEXEC) == 0)
            relay = std::thread([this] { run(); });
    }
    ~EndingServer()
    {
        if (relay.joinable()) {
            const char stop = 0;
            (void)!write(wake[1], &stop, 1);
            relay.join();
        }
        for (const int socket : {listening, wake[0], wake[1]}) {
            if (socket >= 0)
                close(socket);
        }
    }
    EndingServer(const EndingServer &) = delete;
    EndingServer &operator=(const EndingServer &) = delete;

    // The display it stands as; empty where it could not start.
    QString display() const
    {
        return relay.joinable() ? QStringLiteral(":%1").arg(number) : QString();
    }
    // Whether it ended where the row asks: the program got as many packets.
    bool hasEnded() const { return ended; }

private:
    bool waitFor(int socket)
    {
        pollfd either[] = {{socket, POLLIN, 0}, {wake[0], POLLIN, 0}};
        return poll(either, 2, -1) > 0 && !(either[1].revents & POLLIN);
    }

    void run()
    {
        for (int connection = 1; !ended && waitFor(listening); ++connection) {
            const int client = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            const int upstream = xSocket(server, false);
            if (client >= 0 && upstream >= 0)
                pass(client, upstream, connection == endingConnection);
            for (const int socket : {client, upstream}) {
                if (socket >= 0)
                    close(socket);
            }
        }
        // Ended: a program that connects now finds no server.
        close(listening);
        listening = -1;
    }

    // Passes what each side sends on to the other until either closes, or, on the ending
    // connection, until the server has sent its packets.
    void pass(int client, int upstream, bool ending)
    {
        QByteArray fromServer;
        qsizetype packets = 0;
        bool setUp = false;
        ended = ending && packetsBeforeEnd == 0;
        while (!ended) {
            pollfd sides[] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(sides, 3, -1) <= 0 || (sides[2].revents & POLLIN))
                return;
            char bytes[65536];
            if (sides[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t got = read(client, bytes, sizeof bytes);
                if (got <= 0 || write(upstream, bytes, std::size_t(got)) != got)
                    return;
            }
            if (!(sides[1].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t got = read(upstream, bytes, sizeof bytes);
            if (got <= 0)
                return;
            fromServer.append(bytes, got);
            // Whole packets, least significant byte first as the program asks: the set-up
            // answer's length is in 4-byte units at byte 6; a reply's, or a generic event's,
            // beyond its 32 bytes at byte 4; every other packet is 32 bytes.
            qsizetype whole = 0;
            while (!ended) {
                const auto at = [&](qsizetype offset) {
                    return quint32(uchar(fromServer[whole + offset]));
                };
                const qsizetype left = fromServer.size() - whole;
                qsizetype size = 0;
                if (!setUp && left >= 8)
                    size = 8 + qsizetype(at(6) | at(7) << 8) * 4;
                else if (setUp && left >= 32)
                    size = 32
                        + (at(0) == 1 || (at(0) & 0x7f) == 35
                               ? qsizetype(at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24) * 4
                               : 0);
                if (size == 0 || left < size)
                    break;
                whole += size;
                setUp = true;
                ended = ending && ++packets == packetsBeforeEnd;
            }
            if (write(client, fromServer.constData(), std::size_t(whole)) != whole)
                return;
            fromServer.remove(0, whole);
        }
    }

    int server;
    int endingConnection;
    qsizetype packetsBeforeEnd;
    int number = -1;
    int listening = -1;
    int wake[2] = {-1, -1};
    std::atomic<bool> ended = false;
    std::thread relay;
};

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
    void saysTheServerWasLost_data();
    void saysTheServerWasLost();
    void saysTheServerWasLostAtAnyStep_data();
    void saysTheServerWasLostAtAnyStep();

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

void tst_StartFailures::saysTheServerWasLost_data()
{
    QTest::addColumn<bool>("withResults"); // Results opened before the server ends

    QTest::newRow("with the main window shown") << false;
    QTest::newRow("with Results open") << true;
}

void tst_StartFailures::saysTheServerWasLost()
{
    QFETCH(bool, withResults);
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
    WindowId mainWindow = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (mainWindow = onTheDisplay.visibleWindow(QStringLiteral("Morvalen"))) != 0, timeoutMs);
    if (withResults) {
        // Return presses the button, which has the focus as the window opens.
        onTheDisplay.giveFocus(mainWindow);
        onTheDisplay.pressKeys({QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(onTheDisplay.visibleWindow(QStringLiteral("Results")) != 0,
                                 timeoutMs);
    }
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

void tst_StartFailures::saysTheServerWasLostAtAnyStep_data()
{
    QTest::addColumn<int>("connection"); // the program's first asks the server before Qt
    QTest::addColumn<int>("packets");    // what the server sends on it before it ends
    QTest::addColumn<QString>("line");   // what the program says, but for its name

    const QString lost = QStringLiteral("the connection to the X server of the display \"%1\" "
                                        "was lost");
    const QString gone =
        QStringLiteral("cannot open the display \"%1\"; set DISPLAY to a running X server");
    // Each row ends the server in a step of the program's start, named with the packets Qt's
    // connection gets before it, as counted on Xvfb: the X library opening the display takes
    // the first 6, Qt's atoms up to 155, its extensions up to 171, its screens up to 189, the
    // rest of its start up to 300, and making and showing the windows about 70 more.
    // clang-format off
    QTest::newRow("as the program asks it first") << 1 << 0 << gone;
    QTest::newRow("once it has answered the program") << 1 << 1 << gone;
    QTest::newRow("as Qt connects") << 2 << 0 << gone;
    QTest::newRow("the X library opening the display, at 1") << 2 << 1 << lost;
    QTest::newRow("the X library opening the display, at 4") << 2 << 4 << lost;
    QTest::newRow("Qt's atoms, at 8") << 2 << 8 << lost;
    QTest::newRow("Qt's atoms, at 150") << 2 << 150 << lost;
    QTest::newRow("Qt's extensions, at 160") << 2 << 160 << lost;
    QTest::newRow("Qt's extensions, at 165") << 2 << 165 << lost;
    QTest::newRow("Qt's screens, at 175") << 2 << 175 << lost;
    QTest::newRow("Qt's screens, at 183") << 2 << 183 << lost;
    QTest::newRow("Qt's screens, at 188") << 2 << 188 << lost;
    QTest::newRow("the rest of Qt's start, at 200") << 2 << 200 << lost;
    QTest::newRow("the rest of Qt's start, at 250") << 2 << 250 << lost;
    QTest::newRow("the rest of Qt's start, at 295") << 2 << 295 << lost;
    QTest::newRow("the windows, at 310") << 2 << 310 << lost;
    QTest::newRow("the windows, at 317") << 2 << 317 << lost;
    QTest::newRow("the windows, at 340") << 2 << 340 << lost;
    // clang-format on
}

void tst_StartFailures::saysTheServerWasLostAtAnyStep()
{
    QFETCH(int, connection);
    QFETCH(int, packets);
    QFETCH(QString, line);
    QProcess real;
    const int number = startServer(real);
    QVERIFY2(number >= 0, "Xvfb did not start");
    const EndingServer ending(number, connection, packets);
    QVERIFY2(!ending.display().isEmpty(), "no display free to stand as");
    QProcess program;
    program.setProcessEnvironment(environmentFor(ending.display(), work.filePath("missing")));
    program.start(QStringLiteral(MORVALEN_EXECUTABLE), {});
    const bool ended = program.waitForFinished(timeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    stopProcess(real, timeoutMs);
    QVERIFY2(ending.hasEnded(), "the program got fewer packets than the row counts");
    QVERIFY2(ended, "still running");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
             QStringLiteral("morvalen: ") + line.arg(ending.display()) + '\n');
    QCOMPARE(program.exitCode(), 1);
}

QTEST_GUILESS_MAIN(tst_StartFailures)
#include "tst_startfailures.moc"
