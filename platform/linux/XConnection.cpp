// The answers that Qt and the X library wait for on the X connection that Qt opens, where the
// server has gone. Built into the executable alone, whose definitions the libraries' own calls
// come to first.
#include "StartUpMessages.h"

#include <cstdint>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

// Every reply on an X connection is waited for here, and every extension's presence asked,
// by Qt, the X library and the extensions' own libraries, which the program's definitions
// stand in for. Where an answer cannot come, as the connection broke when the server ended, Qt
// would read on from a reply that is not there (as it reads the screens' properties when it
// starts) or give up its platform plugin, or the X library end the program in words of its
// own: the program ends with its own line instead. A reply missing for an error that the
// server sent is given back as it is.
template <auto name, class Answer, class... Question>
Answer *answerUnlessLost(xcb_connection_t *connection, Question... question)
{
    using Ask = Answer *(*)(xcb_connection_t *, Question...);
    static const auto ask = reinterpret_cast<Ask>(dlsym(RTLD_NEXT, name));
    Answer *answer = ask(connection, question...);
    if (!answer && xcb_connection_has_error(connection))
        exitAsTheXServerIsLost();
    return answer;
}

constexpr char waitName[] = "xcb_wait_for_reply";
constexpr char wait64Name[] = "xcb_wait_for_reply64";
constexpr char extensionName[] = "xcb_get_extension_data";

} // namespace

void *xcb_wait_for_reply(xcb_connection_t *connection, unsigned int request,
                         xcb_generic_error_t **error)
{
    return answerUnlessLost<waitName, void>(connection, request, error);
}

void *xcb_wait_for_reply64(xcb_connection_t *connection, uint64_t request,
                           xcb_generic_error_t **error)
{
    return answerUnlessLost<wait64Name, void>(connection, request, error);
}

const xcb_query_extension_reply_t *xcb_get_extension_data(xcb_connection_t *connection,
                                                          xcb_extension_t *extension)
{
    return answerUnlessLost<extensionName, const xcb_query_extension_reply_t>(connection,
                                                                              extension);
}
