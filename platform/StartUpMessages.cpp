#include "StartUpMessages.h"

#include "ProgramName.h"
#include "Session.h"
#include "System.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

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
