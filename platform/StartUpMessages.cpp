#include "StartUpMessages.h"

#include "ProgramName.h"
#include "Session.h"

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

} // namespace

QString startFailureText(const QList<TQtMessage> &said, const QString &fatalText,
                         const QString &display)
{
    if (firstSaid(said, "qt.qpa.xcb", QLatin1StringView("could not connect to display"))) {
        if (display.isEmpty())
            return QStringLiteral("no display is set; set DISPLAY to a running X server");
        return QStringLiteral("cannot open the display \"%1\"; set DISPLAY to a running X server")
            .arg(display);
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
    const QString reason = startFailureText(held, text, qEnvironmentVariable("DISPLAY"));
    std::fprintf(stderr, "%s: %s\n", programName, qPrintable(reason));
    std::_Exit(EXIT_FAILURE);
}
