// What Qt says while it starts is held back until it has started, so that a start that fails
// says why in one line, and nothing else.
#pragma once

#include "System.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A message Qt gave while starting.
struct TQtMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// Why Qt cannot use a display, in one line, from its X server's answer: a refusal, with the
// reason it gave; a server that does not answer; a screen it lacks. Empty where Qt can use it
// or the server was not asked.
QString displayFailureText(const QString &display, const TXServerAnswer &answer);

// Why Qt could not start, in one line, from what it said while starting: the display that
// could not be opened, or whose X server refused the connection, with the reason it gave; the
// platform plugin that is missing or failed to load; or else Qt's own first line. The
// display's name, the platform's and the server's reason are shown escaped and, when long,
// shortened.
QString startFailureText(const QList<TQtMessage> &said, const QString &fatalText,
                         const QString &display, const QString &serverRefusal);

// Before Qt opens an X display, asks its server, and where Qt could not use it, ends the
// program with exit code 1 and one line saying why: the X library would first print a
// refusal's reason raw on standard error, and wait for good for a server that does not answer.
void exitWhereTheDisplayCannotBeUsed();

// Says that the connection to the X server of the display was lost, as when the server ends,
// and ends the program with exit code 1.
[[noreturn]] void exitAsTheXServerIsLost();

// Holds Qt's messages while it exists. A fatal one ends the program with exit code 1 and its
// reason on standard error. When it goes, the held messages are given out, but for those
// about the runtime folder that the session lacks and the program does without. Whether Qt is
// starting or has started, an X connection that Qt says is lost, as when its server ends, ends
// the program with exit code 1 and the program's own line.
class TStartUpMessages
{
public:
    TStartUpMessages();
    ~TStartUpMessages();
    TStartUpMessages(const TStartUpMessages &) = delete;
    TStartUpMessages &operator=(const TStartUpMessages &) = delete;

private:
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static void afterStart(QtMsgType type, const QMessageLogContext &context, const QString &text);

    static inline QtMessageHandler previousHandler = nullptr;
    static inline QList<TQtMessage> held;
};
