#include "StartUpMessages.h"

#include "OutOfMemory.h"
#include "ProgramName.h"
#include "Session.h"

#include <QRegularExpression>
#include <QtGui/qtguiglobal.h>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <X11/Xauth.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace {

const TQtMessage *firstSaid(const QList<TQtMessage> &said, const char *category,
                            QLatin1StringView start)
{
    for (const TQtMessage &message : said) {
        if (message.category == QLatin1StringView(category) && message.text.startsWith(start))
            return &message;
    }
    return nullptr;
}

// The plugin's name in Qt's message about it, "... plugin "NAME" in "FOLDER"...": the name may
// hold quotes itself.
QString quotedName(const QString &text)
{
    const qsizetype start = text.indexOf(QLatin1Char('"')) + 1;
    const qsizetype end = text.lastIndexOf(QLatin1String("\" in \""));
    return end >= start ? text.mid(start, end - start) : text.section(QLatin1Char('"'), 1, 1);
}

QString availablePlugins(const QString &fatalText)
{
    static const QRegularExpression list(
        QStringLiteral("Available platform plugins are: ([^\\n]*)\\."));
    return list.match(fatalText).captured(1);
}

// A text from the environment or another process, as one line of readable characters: others,
// line breaks among them, as escapes; and when long, its start.
QString shown(const QString &text)
{
    constexpr qsizetype longest = 80;
    QString shown;
    for (const QChar character : text.left(longest)) {
        if (character == QLatin1Char('"') || character == QLatin1Char('\\'))
            shown += QLatin1Char('\\') + character;
        else if (character.isPrint())
            shown += character;
        else
            shown += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > longest)
        shown += QStringLiteral("... (%1 characters)").arg(text.size());
    return shown;
}

bool isAboutAuthorization(const QString &refusal)
{
    return refusal.contains(QLatin1String("uthoriz"))
        || refusal.contains(QLatin1String("MIT-MAGIC-COOKIE"))
        || refusal.startsWith(QLatin1String("No protocol specified"));
}

} // namespace

QString displayFailureText(const QString &display, const TXServerAnswer &answer)
{
    switch (answer.kind) {
    case TXServerAnswer::Refused:
        if (isAboutAuthorization(answer.refusal)) {
            return QStringLiteral("the X server of the display \"%1\" refused authorization; "
                                  "set XAUTHORITY to its authority file")
                .arg(shown(display));
        }
        return QStringLiteral("the X server of the display \"%1\" refused the connection: %2")
            .arg(shown(display), shown(answer.refusal));
    case TXServerAnswer::Silent:
        return QStringLiteral("the X server of the display \"%1\" does not answer")
            .arg(shown(display));
    case TXServerAnswer::Accepted:
        if (answer.screen >= answer.screens) {
            return QStringLiteral("the X server of the display \"%1\" has no screen %2; its "
                                  "screens are numbered from 0 to %3")
                .arg(shown(display))
                .arg(answer.screen)
                .arg(answer.screens - 1);
        }
        return {};
    case TXServerAnswer::NotAsked:
        return {};
    }
    return {};
}

QString startFailureText(const QList<TQtMessage> &said, const QString &fatalText,
                         const QString &display, const QString &serverRefusal)
{
    if (firstSaid(said, "qt.qpa.xcb", QLatin1StringView("could not connect to display"))) {
        if (display.isEmpty())
            return QStringLiteral("no display is set; set DISPLAY to a running X server");
        if (!serverRefusal.isEmpty())
            return displayFailureText(display, {TXServerAnswer::Refused, serverRefusal});
        return QStringLiteral("cannot open the display \"%1\"; set DISPLAY to a running X server")
            .arg(shown(display));
    }
    if (const TQtMessage *missing = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not find the Qt platform plugin"))) {
        return QStringLiteral(
                   "Qt has no platform plugin \"%1\" (set in QT_QPA_PLATFORM); it has: %2")
            .arg(shown(quotedName(missing->text)), availablePlugins(fatalText));
    }
    if (const TQtMessage *failed = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not load the Qt platform plugin"))) {
        return QStringLiteral("Qt's platform plugin \"%1\" could not be loaded")
            .arg(shown(quotedName(failed->text)));
    }
    return QStringLiteral("Qt could not start: ") + fatalText.section(QLatin1Char('\n'), 0, 0);
}

TXServerAnswer askXServer(const QString &display)
{
#if QT_CONFIG(xcb)
    char *host = nullptr;
    TXServerAnswer answer;
    int number = 0;
    if (!xcb_parse_display(display.toLocal8Bit().constData(), &host, &number, &answer.screen))
        return {};
    const bool onThisMachine = !*host || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!onThisMachine)
        return {};

    // The cookie the X library brings for a display on this machine: the authority file's
    // entry for this machine's name and the display's number, or one for any.
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    const QByteArray numberText = QByteArray::number(number);
    char cookieName[] = "MIT-MAGIC-COOKIE-1";
    char *names[] = {cookieName};
    int nameLengths[] = {int(sizeof cookieName - 1)};
    constexpr unsigned short familyLocal = 256;
    Xauth *authority =
        XauGetBestAuthByAddr(familyLocal, std::strlen(machine), machine, numberText.size(),
                             numberText.constData(), 1, names, nameLengths);
    QByteArray cookie;
    if (authority) {
        cookie = QByteArray(authority->data, authority->data_length);
        XauDisposeAuth(authority);
    }

    // The connection setup, least significant byte first: protocol 11.0, and the cookie.
    QByteArray setup("l\0\x0b\0\0\0", 6);
    const auto append16 = [&setup](int value) {
        setup.append(char(value & 0xff)).append(char(value >> 8));
    };
    const auto padded = [](QByteArray bytes) {
        return bytes.append((4 - bytes.size() % 4) % 4, '\0');
    };
    append16(cookie.isEmpty() ? 0 : nameLengths[0]);
    append16(int(cookie.size()));
    append16(0);
    if (!cookie.isEmpty())
        setup += padded(QByteArray(cookieName)) + padded(cookie);

    // The server's socket as the X library tries it: the abstract one, then the file.
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0)
        return {};
    const timeval patience{5, 0};
    setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    setsockopt(server, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    bool connected = false;
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int length = std::snprintf(address.sun_path + abstract, sizeof address.sun_path - 1,
                                         "/tmp/.X11-unix/X%d", number);
        const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + length);
        if (::connect(server, reinterpret_cast<const sockaddr *>(&address), size) == 0) {
            connected = true;
            break;
        }
    }
    // Its answer: status (0 failed, 1 accepted, 2 more authentication needed), the length of
    // a refusal's reason, the protocol version and the length of what follows in 4-byte units;
    // where it is accepted, the number of screens is the 21st byte of what follows.
    unsigned char header[8] = {};
    if (!connected || write(server, setup.constData(), std::size_t(setup.size())) != setup.size()) {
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
#else
    Q_UNUSED(display);
    return {};
#endif
}

void exitWhereTheDisplayCannotBeUsed()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.split(';').value(0).split(':').value(0) != "xcb")
        return;
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString why = displayFailureText(display, askXServer(display));
    if (!why.isEmpty())
        exitSaying(why.toLocal8Bit().constData());
}

TStartUpMessages::TStartUpMessages()
{
    previousHandler = qInstallMessageHandler(&hold);
}

TStartUpMessages::~TStartUpMessages()
{
    qInstallMessageHandler(&afterStart);
    for (const TQtMessage &message : std::as_const(held)) {
        if (!isAboutTheMissingRuntimeFolder(message.text))
            qt_message_output(message.type, QMessageLogContext(), message.text);
    }
    held.clear();
}

void TStartUpMessages::hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held.append({type, QString::fromUtf8(context.category), text});
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const TXServerAnswer answer = askXServer(display);
    const QString reason = startFailureText(
        held, text, display, answer.kind == TXServerAnswer::Refused ? answer.refusal : QString());
    std::fprintf(stderr, "%s: %s\n", programName, qPrintable(reason));
    std::_Exit(EXIT_FAILURE);
}

void TStartUpMessages::afterStart(QtMsgType type, const QMessageLogContext &context,
                                  const QString &text)
{
    // Qt's xcb plugin says so in a line of its own, and ends the process.
    if (text.startsWith(QLatin1String("The X11 connection broke"))) {
        const QString lost =
            QStringLiteral("the connection to the X server of the display \"%1\" was lost")
                .arg(shown(qEnvironmentVariable("DISPLAY")));
        exitSaying(lost.toLocal8Bit().constData());
    }
    previousHandler(type, context, text);
}
