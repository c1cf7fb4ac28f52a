// The X server of a display on this machine, asked directly over its socket: Qt, when a server
// refuses it, says only that it could not connect.
#include "System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

QString xServerRefusal(const QString &display)
{
    char *host = nullptr;
    int number = 0;
    if (!xcb_parse_display(display.toLocal8Bit().constData(), &host, &number, nullptr))
        return {};
    const bool onThisMachine = !*host || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!onThisMachine)
        return {};

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return {};
    // A server that does not answer is not waited for.
    const timeval patience{2, 0};
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(server, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    // The connection setup, least significant byte first: protocol 11.0, no authorization.
    const char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Its answer: status (0 failed, 1 accepted, 2 more authentication needed), the length of
    // the reason, the protocol version and the length of what follows in 4-byte units.
    unsigned char answer[8 + 255] = {};
    QString refusal;
    if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && write(server, setup, sizeof setup) == qsizetype(sizeof setup)
        && recv(server, answer, sizeof answer, MSG_WAITALL) >= 8 && answer[0] != 1) {
        const int reasonLength = answer[0] == 0 ? answer[1] : 255;
        refusal = QString::fromLatin1(reinterpret_cast<const char *>(answer + 8),
                                      qstrnlen(reinterpret_cast<const char *>(answer + 8),
                                               std::size_t(reasonLength)))
                      .trimmed();
        if (refusal.isEmpty())
            refusal = QStringLiteral("authorization required");
    }
    close(server);
    return refusal;
}
