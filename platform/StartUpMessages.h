// What Qt says while it starts is held back until it has started, so that a start that fails
// says why in one line, and nothing else.
#pragma once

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

// Why Qt could not start, in one line, from what it said while starting: the display that
// could not be opened, or whose X server refused the connection, with the reason it gave; the
// platform plugin that is missing or failed to load; or else Qt's own first line. The
// display's name and the server's reason are shown escaped and, when long, shortened.
QString startFailureText(const QList<TQtMessage> &said, const QString &fatalText,
                         const QString &display, const QString &serverRefusal);

// Holds Qt's messages while it exists. A fatal one ends the program with exit code 1 and its
// reason on standard error. When it goes, the held messages are given out, but for those
// about the runtime folder that the session lacks and the program does without.
class TStartUpMessages
{
public:
    TStartUpMessages();
    ~TStartUpMessages();
    TStartUpMessages(const TStartUpMessages &) = delete;
    TStartUpMessages &operator=(const TStartUpMessages &) = delete;

private:
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text);

    static inline QtMessageHandler previousHandler = nullptr;
    static inline QList<TQtMessage> held;
};
