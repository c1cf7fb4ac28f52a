// An X atom by its name, interned on a connection of the desktop's own.
#pragma once

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t internedAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
