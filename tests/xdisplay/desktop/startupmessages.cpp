/*
 * Collects startup notification texts from X client messages. listen() must succeed first: it
 * opens the connection, looks up the two message types and selects the root window's events.
 * heard() then drains the queued events without waiting, joins the pieces by window and returns a
 * list that keeps earlier messages from call to call.
 */
#include "startupmessages.h"

#include "xcbatom.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

StartupMessages::~StartupMessages()
{
    // xcb_connect() never returns null, so a connection that failed is released here too.
    if (connection)
        xcb_disconnect(connection);
}

bool StartupMessages::listen(const QString &displayName)
{
    connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    beginType = internedAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    continueType = internedAtom(connection, "_NET_STARTUP_INFO");
    // The messages are sent to the clients that listen for property changes on the root window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    return !error && beginType != XCB_ATOM_NONE && continueType != XCB_ATOM_NONE;
}

QStringList StartupMessages::heard()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        // The top bit marks an event sent by a client: 0xA1 becomes 0x21, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            continue;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->format != 8 || (message->type != beginType && message->type != continueType))
            continue;
        QByteArray &text = unfinished[message->window];
        if (message->type == beginType)
            text.clear();
        // A message ends at its first zero byte; the piece it ends in is padded with zeros.
        const QByteArray piece(reinterpret_cast<const char *>(message->data.data8), 20);
        // A 45-byte text has its zero at index 5 of the third piece; a 40-byte text needs a third
        // piece that starts with zero.
        const qsizetype end = piece.indexOf('\0');
        text += piece.left(end < 0 ? piece.size() : end);
        if (end >= 0)
            finished.append(QString::fromUtf8(unfinished.take(message->window)));
    }
    return finished;
}
