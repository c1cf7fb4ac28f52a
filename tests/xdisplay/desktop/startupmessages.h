// The startup notification messages sent on an X display, heard as a launcher hears them: the
// _NET_STARTUP_INFO client messages sent to the root window, put together from their 20-byte
// pieces. Listening lasts as long as the object.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

struct xcb_connection_t;

class StartupMessages
{
public:
    StartupMessages() = default;
    ~StartupMessages();
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    // Starts listening on the display's first screen; false when the display cannot be reached.
    bool listen(const QString &displayName);
    // The messages heard whole so far, in the order they ended ("remove: ID=...").
    QStringList heard();

private:
    xcb_connection_t *connection = nullptr;
    quint32 beginType = 0;
    quint32 continueType = 0;
    // Each sending window's message so far.
    QHash<quint32, QByteArray> unfinished;
    QStringList finished;
};
