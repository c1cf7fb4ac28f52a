/*
 * Recognises the window manager's request to close a window: an X11 client message whose type and
 * first data word match two atoms looked up once. Without xcb, or off X11, the answer is false.
 */
#include "CloseRequests.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {

#if QT_CONFIG(xcb)
// Waits for the server's reply, a round trip; the server creates a name it does not know yet.
xcb_atom_t internedAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

} // namespace

bool isCloseRequest(const QByteArray &eventType, const void *message)
{
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The event type is checked before the cast, since it tells what the message points to.
    if (!x11 || eventType != "xcb_generic_event_t")
        return false;
    constexpr uint8_t sentByAnotherClient = 0x80;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by SendEvent: 0xa1 becomes 0x21, XCB_CLIENT_MESSAGE.
    if ((event->response_type & ~sentByAnotherClient) != XCB_CLIENT_MESSAGE)
        return false;
    // Atoms are the X server's, the same for every connection to it.
    static const xcb_atom_t protocols = internedAtom(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = internedAtom(x11->connection(), "WM_DELETE_WINDOW");
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    return request->format == 32 && request->type == protocols
        && request->data.data32[0] == deleteWindow;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}
