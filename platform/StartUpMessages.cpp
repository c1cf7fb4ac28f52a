#include "StartUpMessages.h"

#include "OutOfMemory.h"
#include "ProgramName.h"
#include "Session.h"
#include "System.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {

// The result points into the list, so it holds only while the list is unchanged; null when nothing
// matches.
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
    // For `plugin "a"b" in "/p"`, the name runs from after the first quote to the last `" in "`,
    // giving a"b. Without that separator end is -1, and the text between the first two quotes is
    // taken, empty where there is no quote.
    const qsizetype start = text.indexOf(QLatin1Char('"')) + 1;
    const qsizetype end = text.lastIndexOf(QLatin1String("\" in \""));
    return end >= start ? text.mid(start, end - start) : text.section(QLatin1Char('"'), 1, 1);
}

QString availablePlugins(const QString &fatalText)
{
    // The match stays on one line and runs to its last full stop; without this sentence the
    // capture is empty.
    static const QRegularExpression list(
        QStringLiteral("Available platform plugins are: ([^\\n]*)\\."));
    return list.match(fatalText).captured(1);
}

// Qt's xcb plugin says so in a line of its own, and ends the process: as it reads the
// connection, or from the X library's handler of a broken connection, whose own words follow.
bool isAboutTheLostConnection(const QString &text)
{
    return text.startsWith(QLatin1String("The X11 connection broke"));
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
                .arg(escapedLine(display));
        }
        return QStringLiteral("the X server of the display \"%1\" refused the connection: %2")
            .arg(escapedLine(display), escapedLine(answer.refusal));
    case TXServerAnswer::Silent:
        return QStringLiteral("the X server of the display \"%1\" does not answer")
            .arg(escapedLine(display));
    case TXServerAnswer::Accepted:
        // Screens count from 0: with 1 screen, screen 1 is already out of range, and the text says
        // 0 to 0.
        if (answer.screen >= answer.screens) {
            return QStringLiteral("the X server of the display \"%1\" has no screen %2; its "
                                  "screens are numbered from 0 to %3")
                .arg(escapedLine(display))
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
    // Tested first because Qt, after failing to connect, also reports that the plugin could not be
    // loaded, which would hide the cause.
    if (firstSaid(said, "qt.qpa.xcb", QLatin1StringView("could not connect to display"))) {
        if (display.isEmpty())
            return QStringLiteral("no display is set; set DISPLAY to a running X server");
        if (!serverRefusal.isEmpty())
            return displayFailureText(display, {TXServerAnswer::Refused, serverRefusal});
        return QStringLiteral("cannot open the display \"%1\"; set DISPLAY to a running X server")
            .arg(escapedLine(display));
    }
    if (const TQtMessage *missing = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not find the Qt platform plugin"))) {
        return QStringLiteral(
                   "Qt has no platform plugin \"%1\" (set in QT_QPA_PLATFORM); it has: %2")
            .arg(escapedLine(quotedName(missing->text)), availablePlugins(fatalText));
    }
    if (const TQtMessage *failed = firstSaid(
            said, "qt.qpa.plugin", QLatin1StringView("Could not load the Qt platform plugin"))) {
        return QStringLiteral("Qt's platform plugin \"%1\" could not be loaded")
            .arg(escapedLine(quotedName(failed->text)));
    }
    return QStringLiteral("Qt could not start: ") + fatalText.section(QLatin1Char('\n'), 0, 0);
}

void exitWhereTheDisplayCannotBeUsed()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the first entry counts, without its parameters: "xcb:x;wayland" gives "xcb", while
    // "wayland;xcb" or an unset variable returns without asking.
    if (platform.split(';').value(0).split(':').value(0) != "xcb")
        return;
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString why = displayFailureText(display, askXServer(display));
    if (!why.isEmpty())
        exitSaying(why.toLocal8Bit().constData());
}

void exitAsTheXServerIsLost()
{
    const QString lost =
        QStringLiteral("the connection to the X server of the display \"%1\" was lost")
            .arg(escapedLine(qEnvironmentVariable("DISPLAY")));
    exitSaying(lost.toLocal8Bit().constData());
}

TStartUpMessages::TStartUpMessages()
{
    previousHandler = qInstallMessageHandler(&hold);
}

TStartUpMessages::~TStartUpMessages()
{
    // Replaced before the loop: qt_message_output calls the installed handler, and hold would
    // append to the list being walked. Each message given out passes through afterStart to the
    // previous handler.
    qInstallMessageHandler(&afterStart);
    for (const TQtMessage &message : std::as_const(held)) {
        if (!isAboutTheMissingRuntimeFolder(message.text))
            qt_message_output(message.type, QMessageLogContext(), message.text);
    }
    held.clear();
}

void TStartUpMessages::hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isAboutTheLostConnection(text))
        exitAsTheXServerIsLost();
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
    if (isAboutTheLostConnection(text))
        exitAsTheXServerIsLost();
    previousHandler(type, context, text);
}
