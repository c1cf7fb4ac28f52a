#include "StartUpMessages.h"

#include "ProgramName.h"
#include "Session.h"

#include <QRegularExpression>
#include <QtGui/qtguiglobal.h>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(xcb)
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

// The first name in double quotes, as Qt quotes a plugin's name.
QString quotedName(const QString &text)
{
    return text.section(QLatin1Char('"'), 1, 1);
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

QString startFailureText(const QList<TQtMessage> &said, const QString &fatalText,
                         const QString &display, const QString &serverRefusal)
{
    if (firstSaid(said, "qt.qpa.xcb", QLatin1StringView("could not connect to display"))) {
        if (display.isEmpty())
            return QStringLiteral("no display is set; set DISPLAY to a running X server");
        if (isAboutAuthorization(serverRefusal)) {
            return QStringLiteral("the X server of the display \"%1\" refused authorization; "
                                  "set XAUTHORITY to its authority file")
                .arg(shown(display));
        }
        if (!serverRefusal.isEmpty()) {
            return QStringLiteral("the X server of the display \"%1\" refused the connection: %2")
                .arg(shown(display), shown(serverRefusal));
        }
        return QStringLiteral("cannot open the display \"%1\"; set DISPLAY to a running X server")
            .arg(shown(display));
    }
    if (const TQtMessage *missing = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not find the Qt platform plugin"))) {
        return QStringLiteral(
                   "Qt has no platform plugin \"%1\" (set in QT_QPA_PLATFORM); it has: %2")
            .arg(quotedName(missing->text), availablePlugins(fatalText));
    }
    if (const TQtMessage *failed = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not load the Qt platform plugin"))) {
        return QStringLiteral("Qt's platform plugin \"%1\" could not be loaded")
            .arg(quotedName(failed->text));
    }
    return QStringLiteral("Qt could not start: ") + fatalText.section(QLatin1Char('\n'), 0, 0);
}

QString xServerRefusal(const QString &display)
{
#if QT_CONFIG(xcb)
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
#else
    Q_UNUSED(display);
    return {};
#endif
}

TStartUpMessages::TStartUpMessages()
{
    previousHandler = qInstallMessageHandler(&hold);
}

TStartUpMessages::~TStartUpMessages()
{
    qInstallMessageHandler(previousHandler);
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
    const QString reason = startFailureText(held, text, display, xServerRefusal(display));
    std::fprintf(stderr, "%s: %s\n", programName, qPrintable(reason));
    std::_Exit(EXIT_FAILURE);
}
