// The display servers, asked directly over their sockets before Qt connects: the X library
// would print a refusal's reason raw, and it and the Wayland client library would wait for good
// for a server that does not answer.
#include "System.h"

#include <QFile>

#include <X11/Xauth.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr char cookieName[] = "MIT-MAGIC-COOKIE-1";

// A stream socket that gives up connecting, sending or receiving after a few seconds; -1 where
// none can be made.
int patientSocket(int domain)
{
    const int patient = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (patient < 0)
        return -1;
    const timeval patience{5, 0};
    setsockopt(patient, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(patient, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    return patient;
}

// Connected to the X server as the X library connects: on this machine at its abstract socket,
// then at its file; on another over TCP, at port 6000 and the display's number. -1 where it
// cannot be.
int connectedToXServer(const char *host, int number, bool onThisMachine)
{
    if (onThisMachine) {
        const int server = patientSocket(AF_UNIX);
        for (const bool abstract : {true, false}) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const int length =
                std::snprintf(address.sun_path + abstract, sizeof address.sun_path - 1,
                              "/tmp/.X11-unix/X%d", number);
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + length);
            if (server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr *>(&address), size) == 0)
                return server;
        }
        if (server >= 0)
            close(server);
        return -1;
    }
    addrinfo wanted{};
    wanted.ai_family = AF_UNSPEC;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray port = QByteArray::number(6000 + number);
    if (getaddrinfo(host, port.constData(), &wanted, &found) != 0)
        return -1;
    int server = -1;
    for (const addrinfo *one = found; one && server < 0; one = one->ai_next) {
        server = patientSocket(one->ai_family);
        if (server >= 0 && ::connect(server, one->ai_addr, one->ai_addrlen) != 0) {
            close(server);
            server = -1;
        }
    }
    freeaddrinfo(found);
    return server;
}

// The cookie the X library brings for a display of this machine: the authority file's entry
// for this machine's name and the display's number, or one for any. Empty where there is none.
QByteArray cookieFor(int number)
{
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    const QByteArray numberText = QByteArray::number(number);
    // The authority library reads the names, though it takes them as changeable.
    char *names[] = {const_cast<char *>(cookieName)};
    int nameLengths[] = {int(sizeof cookieName - 1)};
    constexpr unsigned short familyLocal = 256;
    Xauth *authority =
        XauGetBestAuthByAddr(familyLocal, std::strlen(machine), machine, numberText.size(),
                             numberText.constData(), 1, names, nameLengths);
    if (!authority)
        return {};
    QByteArray cookie(authority->data, authority->data_length);
    XauDisposeAuth(authority);
    return cookie;
}

} // namespace

TXServerAnswer askXServer(const QString &display)
{
    char *host = nullptr;
    TXServerAnswer answer;
    int number = 0;
    if (!xcb_parse_display(display.toLocal8Bit().constData(), &host, &number, &answer.screen))
        return {};
    const bool onThisMachine = !*host || std::strcmp(host, "unix") == 0;
    const int server = connectedToXServer(host, number, onThisMachine);
    std::free(host);
    if (server < 0)
        return {};

    // On another machine, the cookie the X library brings depends on the network's address of
    // this one: the server is not given one, and it is only told whether it answers at all.
    const QByteArray cookie = onThisMachine ? cookieFor(number) : QByteArray();

    // The connection setup, least significant byte first: protocol 11.0, and the cookie.
    QByteArray setup("l\0\x0b\0\0\0", 6);
    const auto append16 = [&setup](qsizetype value) {
        setup.append(char(value & 0xff)).append(char(value >> 8));
    };
    const auto padded = [](QByteArray bytes) {
        return bytes.append((4 - bytes.size() % 4) % 4, '\0');
    };
    append16(cookie.isEmpty() ? 0 : qsizetype(sizeof cookieName - 1));
    append16(cookie.size());
    append16(0);
    if (!cookie.isEmpty())
        setup += padded(cookieName) + padded(cookie);

    // Its answer: status (0 failed, 1 accepted, 2 more authentication needed), the length of
    // a refusal's reason, the protocol version and the length of what follows in 4-byte units;
    // where it is accepted, the number of screens is the 21st byte of what follows.
    unsigned char header[8] = {};
    if (write(server, setup.constData(), std::size_t(setup.size())) != setup.size()) {
        close(server);
        return {};
    }
    if (recv(server, header, sizeof header, MSG_WAITALL) != qsizetype(sizeof header)) {
        close(server);
        answer.kind = errno == EAGAIN || errno == EWOULDBLOCK ? TXServerAnswer::Silent
                                                              : TXServerAnswer::NotAsked;
        return answer;
    }
    const std::size_t following = std::size_t(header[6] | header[7] << 8) * 4;
    QByteArray rest(qsizetype(std::min<std::size_t>(following, 1024)), '\0');
    const bool whole =
        recv(server, rest.data(), std::size_t(rest.size()), MSG_WAITALL) == rest.size();
    close(server);
    if (!whole) {
        answer.kind = TXServerAnswer::Silent;
        return answer;
    }
    if (!onThisMachine)
        return {};
    if (header[0] == 1) {
        answer.kind = TXServerAnswer::Accepted;
        answer.screens = rest.size() > 20 ? int(uchar(rest[20])) : 0;
        return answer.screens > 0 ? answer : TXServerAnswer();
    }
    const qsizetype reasonLength = header[0] == 0 ? header[1] : rest.size();
    answer.kind = TXServerAnswer::Refused;
    answer.refusal = QString::fromLatin1(rest.left(reasonLength)).trimmed();
    if (answer.refusal.contains(QChar(0)))
        answer.refusal.truncate(answer.refusal.indexOf(QChar(0)));
    if (answer.refusal.isEmpty())
        answer.refusal = QStringLiteral("authorization required");
    return answer;
}

bool waylandCompositorAnswers(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int compositor = patientSocket(AF_UNIX);
    if (compositor < 0)
        return false;
    // The client library's first request, in this machine's byte order: the display, object 1,
    // asked to sync (request 0, 12 bytes long), its answer to come to a new object, 2.
    const quint32 sync[] = {1, 12u << 16, 2};
    quint32 answer[2] = {};
    const bool answered =
        ::connect(compositor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && write(compositor, sync, sizeof sync) == qsizetype(sizeof sync)
        && recv(compositor, answer, sizeof answer, MSG_WAITALL) == qsizetype(sizeof answer);
    close(compositor);
    return answered;
}
