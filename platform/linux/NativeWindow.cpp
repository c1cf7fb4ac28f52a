// A window on an X desktop: what the program says to the X11 window manager and hears from it,
// over Qt's own connection to the X server.
#include "NativeWindow.h"

#include "ApplicationIcon.h"
#include "Placement.h"
#include "Struts.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/uio.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

// RandR, whose presence decides how monitors are found; asked for ahead (askAhead).
xcb_extension_t randrExtension{"RANDR", 0};

// The atoms the program's windows use before their first paint and after, and RandR's presence:
// all asked for at once as the first of them is needed, so that the program waits once for the
// lot, not once for each.
constexpr std::array knownAtomNames{"_NET_SUPPORTED",
                                    "_NET_REQUEST_FRAME_EXTENTS",
                                    "_NET_FRAME_EXTENTS",
                                    "_NET_WM_ICON",
                                    "WM_STATE",
                                    "_NET_CURRENT_DESKTOP",
                                    "_NET_WORKAREA",
                                    "_NET_CLIENT_LIST",
                                    "_NET_WM_STRUT_PARTIAL",
                                    "_NET_WM_STRUT",
                                    "_NET_WM_WINDOW_TYPE",
                                    "_NET_WM_WINDOW_TYPE_DOCK",
                                    "_NET_WM_STATE",
                                    "_NET_WM_STATE_SKIP_TASKBAR",
                                    "_NET_WM_STATE_SKIP_PAGER",
                                    "WM_PROTOCOLS",
                                    "WM_DELETE_WINDOW"};

struct AskedAhead
{
    std::array<xcb_intern_atom_cookie_t, knownAtomNames.size()> cookies;
    std::array<std::optional<xcb_atom_t>, knownAtomNames.size()> atoms;
};

AskedAhead &askAhead(xcb_connection_t *connection)
{
    static AskedAhead asked = [connection] {
        AskedAhead ahead;
        for (std::size_t i = 0; i < knownAtomNames.size(); ++i)
            ahead.cookies[i] = xcb_intern_atom(
                connection, false, uint16_t(std::strlen(knownAtomNames[i])), knownAtomNames[i]);
        xcb_prefetch_extension_data(connection, &randrExtension);
        return ahead;
    }();
    return asked;
}

// Atoms are the X server's, the same for the program's life.
xcb_atom_t internedAtom(xcb_connection_t *connection, const char *name)
{
    const auto known =
        std::find_if(knownAtomNames.begin(), knownAtomNames.end(),
                     [name](const char *knownName) { return std::strcmp(knownName, name) == 0; });
    std::optional<xcb_atom_t> *kept = nullptr;
    xcb_intern_atom_cookie_t cookie;
    if (known != knownAtomNames.end()) {
        AskedAhead &asked = askAhead(connection);
        const auto index = std::size_t(known - knownAtomNames.begin());
        kept = &asked.atoms[index];
        if (*kept)
            return **kept;
        cookie = asked.cookies[index];
    } else {
        cookie = xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
    }
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (kept)
        *kept = atom;
    return atom;
}

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A property's 32-bit values; none where the window does not have it in that type.
std::vector<quint32> propertyValues(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto *first = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / sizeof(quint32));
    }
    std::free(reply);
    return values;
}

xcb_get_property_cookie_t askForProperty(xcb_connection_t *connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type)
{
    return xcb_get_property(connection, false, window, property, type, 0, 1024);
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t feature)
{
    static const xcb_atom_t supported = internedAtom(connection, "_NET_SUPPORTED");
    const std::vector<quint32> features = propertyValues(
        connection, askForProperty(connection, rootWindow(connection), supported, XCB_ATOM_ATOM));
    return std::find(features.begin(), features.end(), feature) != features.end();
}

// WM_SIZE_HINTS: flags, then x, y, width, height, the minimum and maximum sizes, the resize
// step, the aspect ratios, the base size and the gravity, as ICCCM lays them out.
namespace SizeHints {
enum : quint32 { minimumSizeGiven = 1 << 4, resizeStepGiven = 1 << 6, baseSizeGiven = 1 << 8 };
enum Field {
    flags = 0,
    minimumWidth = 5,
    minimumHeight = 6,
    widthStep = 9,
    heightStep = 10,
    baseWidth = 15,
    baseHeight = 16,
    count = 18
};
} // namespace SizeHints

// The struts of the mapped windows among these, which ask for them on their own
// (_NET_WM_STRUT_PARTIAL) or as the older whole edges (_NET_WM_STRUT, strutOfWholeEdges); and
// for each dock window that asks for none, the strut it keeps of the monitor by where it lies
// (strutOfPanel).
QList<TStrut> strutsOf(xcb_connection_t *connection, const std::vector<xcb_window_t> &windows,
                       const QRect &monitor, const QSize &desktop)
{
    static const xcb_atom_t partial = internedAtom(connection, "_NET_WM_STRUT_PARTIAL");
    static const xcb_atom_t whole = internedAtom(connection, "_NET_WM_STRUT");
    static const xcb_atom_t windowType = internedAtom(connection, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t dock = internedAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    struct Asked
    {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t partial, whole, type;
    };
    // Every question is sent before the first answer is awaited.
    std::vector<Asked> asked;
    for (const xcb_window_t window : windows)
        asked.push_back({window, xcb_get_window_attributes(connection, window),
                         askForProperty(connection, window, partial, XCB_ATOM_CARDINAL),
                         askForProperty(connection, window, whole, XCB_ATOM_CARDINAL),
                         askForProperty(connection, window, windowType, XCB_ATOM_ATOM)});
    QList<TStrut> struts;
    // The windows whose struts depend on where they lie, with the whole edges they ask for.
    struct Placed
    {
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t place;
        std::optional<QMargins> edges;
    };
    std::vector<Placed> placed;
    for (const Asked &window : asked) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, window.attributes, nullptr);
        const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        const std::vector<quint32> values = propertyValues(connection, window.partial);
        const std::vector<quint32> edges = propertyValues(connection, window.whole);
        const std::vector<quint32> types = propertyValues(connection, window.type);
        if (!mapped)
            continue;
        const auto askWhere = [&](std::optional<QMargins> wholeEdges) {
            placed.push_back(
                {xcb_get_geometry(connection, window.window),
                 xcb_translate_coordinates(connection, window.window, rootWindow(connection), 0, 0),
                 wholeEdges});
        };
        if (values.size() >= 12) {
            const auto at = [&](int index) { return int(values[std::size_t(index)]); };
            struts.append({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9),
                           at(10), at(11)});
        } else if (edges.size() >= 4) {
            askWhere(QMargins(int(edges[0]), int(edges[2]), int(edges[1]), int(edges[3])));
        } else if (std::find(types.begin(), types.end(), dock) != types.end()) {
            askWhere(std::nullopt);
        }
    }
    for (const Placed &window : placed) {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, window.geometry, nullptr);
        xcb_translate_coordinates_reply_t *place =
            xcb_translate_coordinates_reply(connection, window.place, nullptr);
        if (geometry && place) {
            const QRect area(place->dst_x, place->dst_y, geometry->width, geometry->height);
            struts.append(window.edges ? strutOfWholeEdges(*window.edges, area, monitor, desktop)
                                       : strutOfPanel(area, monitor, desktop));
        }
        std::free(geometry);
        std::free(place);
    }
    return struts;
}

// The current desktop's work area as the window manager publishes it (_NET_WORKAREA), in the
// X server's pixels; empty where it does not.
QRect desktopWorkAreaOnServer(xcb_connection_t *connection)
{
    const xcb_window_t root = rootWindow(connection);
    static const xcb_atom_t currentDesktop = internedAtom(connection, "_NET_CURRENT_DESKTOP");
    static const xcb_atom_t workArea = internedAtom(connection, "_NET_WORKAREA");
    const xcb_get_property_cookie_t currentAsked =
        askForProperty(connection, root, currentDesktop, XCB_ATOM_CARDINAL);
    const std::vector<quint32> areas =
        propertyValues(connection, askForProperty(connection, root, workArea, XCB_ATOM_CARDINAL));
    const std::vector<quint32> current = propertyValues(connection, currentAsked);
    const std::size_t first = 4 * std::size_t(current.empty() ? 0 : current[0]);
    if (first + 4 > areas.size())
        return {};
    return QRect(int(areas[first]), int(areas[first + 1]), int(areas[first + 2]),
                 int(areas[first + 3]));
}

// The work area of a monitor, in the X server's pixels: the one the window manager publishes for
// the current desktop, where it does, else the monitor less the struts of the dock windows over
// it (strutsOf): the unmanaged ones among the root window's children, the managed ones among
// its clients, and those that the window manager keeps inside frames of its own (icewm's
// taskbar, two windows down).
QRect monitorWorkAreaOnServer(xcb_connection_t *connection, const QRect &monitor)
{
    const xcb_screen_t *xScreen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = xScreen->root;
    const QSize desktop(xScreen->width_in_pixels, xScreen->height_in_pixels);
    static const xcb_atom_t currentDesktop = internedAtom(connection, "_NET_CURRENT_DESKTOP");
    const std::vector<quint32> current = propertyValues(
        connection, askForProperty(connection, root, currentDesktop, XCB_ATOM_CARDINAL));
    const QByteArray publishedName =
        "_GTK_WORKAREAS_D" + QByteArray::number(current.empty() ? 0 : current[0]);
    const std::vector<quint32> published =
        propertyValues(connection,
                       askForProperty(connection, root, internedAtom(connection, publishedName),
                                      XCB_ATOM_CARDINAL));
    QList<QRect> publishedAreas;
    for (std::size_t i = 0; i + 4 <= published.size(); i += 4)
        publishedAreas.append(QRect(int(published[i]), int(published[i + 1]), int(published[i + 2]),
                                    int(published[i + 3])));
    if (!publishedAreas.isEmpty()) {
        const QRect area = publishedAreas[screenOf(monitor, publishedAreas)] & monitor;
        if (!area.isEmpty())
            return area;
    }

    static const xcb_atom_t clientList = internedAtom(connection, "_NET_CLIENT_LIST");
    const xcb_get_property_cookie_t clientsAsked =
        askForProperty(connection, root, clientList, XCB_ATOM_WINDOW);
    std::vector<xcb_window_t> windows;
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; depth < 3; ++depth) {
        // Each level's questions are sent before the first answer is awaited.
        std::vector<xcb_query_tree_cookie_t> asked;
        for (const xcb_window_t window : level)
            asked.push_back(xcb_query_tree(connection, window));
        level.clear();
        for (const xcb_query_tree_cookie_t cookie : asked) {
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, cookie, nullptr);
            if (tree) {
                const xcb_window_t *children = xcb_query_tree_children(tree);
                level.insert(level.end(), children,
                             children + xcb_query_tree_children_length(tree));
            }
            std::free(tree);
        }
        windows.insert(windows.end(), level.begin(), level.end());
    }
    for (const quint32 client : propertyValues(connection, clientsAsked)) {
        if (std::find(windows.begin(), windows.end(), client) == windows.end())
            windows.push_back(client);
    }
    return monitorWorkArea(monitor, desktop, strutsOf(connection, windows, monitor, desktop));
}

// Whether the X server has this extension; its answer is kept for the connection.
bool hasExtension(xcb_connection_t *connection, xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *reply = xcb_get_extension_data(connection, extension);
    return reply && reply->present;
}

// A number in an X reply, in the connection's byte order, which is this machine's.
template <typename Number>
Number numberAt(const uint8_t *reply, std::size_t offset)
{
    Number number;
    std::memcpy(&number, reply + offset, sizeof number);
    return number;
}

// The heads that Xinerama joins into the X server's one screen, in its pixels; none where the
// server has no Xinerama. Qt's X11 platform does not ask for them, and the Xinerama library is
// not loaded for this one request, QueryScreens, so it is sent here as the protocol lays it out:
// the request is its header alone, and the reply, after its 32-byte header with the number of
// heads, gives each head's x, y, width and height in 16 bits each.
QList<QRect> xineramaHeads(xcb_connection_t *connection)
{
    static xcb_extension_t xinerama{"XINERAMA", 0};
    if (!hasExtension(connection, &xinerama))
        return {};
    constexpr uint8_t queryScreens = 5;
    // The major opcode and the length are filled in as the request is sent.
    std::array<uint8_t, 4> request{};
    // xcb_send_request takes the two parts before the request for the headers it writes.
    std::array<iovec, 3> parts{};
    parts[2] = {request.data(), request.size()};
    const xcb_protocol_request_t protocol{1, &xinerama, queryScreens, false};
    const unsigned sequence =
        xcb_send_request(connection, XCB_REQUEST_CHECKED, &parts[2], &protocol);
    xcb_generic_error_t *error = nullptr;
    auto *reply = static_cast<const uint8_t *>(xcb_wait_for_reply(connection, sequence, &error));
    std::free(error);
    QList<QRect> heads;
    if (!reply)
        return heads;
    constexpr std::size_t headerSize = 32, headSize = 8;
    const auto count = numberAt<quint32>(reply, 8);
    const std::size_t replySize = headerSize + 4 * std::size_t(numberAt<quint32>(reply, 4));
    for (quint32 i = 0; i < count && headerSize + (i + 1) * headSize <= replySize; ++i) {
        const std::size_t head = headerSize + i * headSize;
        heads.append(QRect(numberAt<qint16>(reply, head), numberAt<qint16>(reply, head + 2),
                           numberAt<quint16>(reply, head + 4), numberAt<quint16>(reply, head + 6)));
    }
    std::free(const_cast<uint8_t *>(reply));
    return heads;
}

// The part of an area in the X server's pixels that lies on the screen, in the screen's
// device-independent pixels, rounded inwards. Qt keeps a screen's top-left corner where the X
// server has it, and divides its size, and any place within it, by the screen's ratio.
QRect deviceIndependentArea(const QRect &area, const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = geometry.topLeft();
    const QPoint topLeft(origin.x() + int(std::ceil((area.left() - origin.x()) / ratio)),
                         origin.y() + int(std::ceil((area.top() - origin.y()) / ratio)));
    const QPoint pastBottomRight(
        origin.x() + int(std::floor((area.left() + area.width() - origin.x()) / ratio)),
        origin.y() + int(std::floor((area.top() + area.height() - origin.y()) / ratio)));
    return QRect(topLeft, pastBottomRight - QPoint(1, 1)) & geometry;
}

// Each image as its width, its height and its pixels, one ARGB number each, not premultiplied.
// The images hold their pixels as the bytes R, G, B and A, read here as one big-endian word.
std::vector<quint32> netWmIcon(const QList<QImage> &images)
{
    std::size_t count = 0;
    for (const QImage &image : images)
        count += 2 + std::size_t(image.width()) * image.height();
    std::vector<quint32> numbers(count);
    quint32 *next = numbers.data();
    for (const QImage &image : images) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        const int width = rgba.width();
        const int height = rgba.height();
        *next++ = quint32(width);
        *next++ = quint32(height);
        for (int y = 0; y < height; ++y) {
            const auto *pixels = reinterpret_cast<const quint32 *>(rgba.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const quint32 rgbaWord = qFromBigEndian(pixels[x]);
                next[x] = (rgbaWord >> 8) | (rgbaWord << 24);
            }
            next += width;
        }
    }
    return numbers;
}

// The kind of X event that a native event is, whoever sent it; 0 for other native events.
uint8_t xEventKind(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t")
        return 0;
    constexpr uint8_t sentByAnotherClient = 0x80;
    return static_cast<const xcb_generic_event_t *>(message)->response_type & ~sentByAnotherClient;
}

// Whether a native event is a person turning to its window: a click or a key in it, its
// restoring from minimised, or a request to close it (the window manager's WM_DELETE_WINDOW,
// sent for the close box, the window menu and Alt+F4). Not the window manager giving it the
// focus, which it does on its own when another window is minimised.
bool isTurnToWindow(xcb_connection_t *connection, const QByteArray &eventType, const void *message)
{
    switch (xEventKind(eventType, message)) {
    case XCB_KEY_PRESS:
    case XCB_BUTTON_PRESS:
    // Shown again: restored from minimised, by its taskbar button or a window list.
    case XCB_MAP_NOTIFY:
        return true;
    case XCB_GE_GENERIC: {
        // Qt takes the pointer's buttons through the X input extension.
        static const uint8_t inputExtension = [connection] {
            constexpr char name[] = "XInputExtension";
            xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
                connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
            const uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
            std::free(reply);
            return opcode;
        }();
        constexpr uint16_t inputButtonPress = 4, inputTouchBegin = 18;
        const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
        return inputExtension != 0 && generic->extension == inputExtension
            && (generic->event_type == inputButtonPress || generic->event_type == inputTouchBegin);
    }
    case XCB_CLIENT_MESSAGE: {
        // Atoms are the X server's, the same for every connection to it.
        static const xcb_atom_t protocols = internedAtom(connection, "WM_PROTOCOLS");
        static const xcb_atom_t deleteWindow = internedAtom(connection, "WM_DELETE_WINDOW");
        const auto *request = static_cast<const xcb_client_message_event_t *>(message);
        return request->format == 32 && request->type == protocols
            && request->data.data32[0] == deleteWindow;
    }
    default:
        return false;
    }
}

// Whether a native event tells of a modal window's mapping when the window is no longer mapped:
// the window manager has minimised it since, before the program took the mapping in. Qt makes a
// modal window active as it takes its mapping in, which would restore it.
bool isUndoneMapping(xcb_connection_t *connection, const QByteArray &eventType, const void *message)
{
    if (xEventKind(eventType, message) != XCB_MAP_NOTIFY)
        return false;
    const auto *mapping = static_cast<const xcb_map_notify_event_t *>(message);
    // Only a modal window is made active as Qt takes its mapping in; any other's is taken in as
    // it comes, without a wait.
    const QWindow *modal = QGuiApplication::modalWindow();
    if (!modal || !modal->handle() || xcb_window_t(modal->winId()) != mapping->window)
        return false;
    // Window managers unmap the windows they minimise.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, mapping->window), nullptr);
    const bool unmapped = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return unmapped;
}

// The property that a native event tells was changed or removed; none for other events.
std::optional<xcb_property_notify_event_t> propertyChange(const QByteArray &eventType,
                                                          const void *message)
{
    if (xEventKind(eventType, message) != XCB_PROPERTY_NOTIFY)
        return std::nullopt;
    return *static_cast<const xcb_property_notify_event_t *>(message);
}

bool isPointerButtonHeld(xcb_connection_t *connection)
{
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, rootWindow(connection)), nullptr);
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2
        | XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    const bool held = reply && (reply->mask & buttons);
    std::free(reply);
    return held;
}

// Keeps the window manager from reading or changing the program's windows while it lives (a
// grab of the X server), so that what Qt writes for a window as it maps it can be put right
// before the window manager acts on it: only at a scale other than 100 %, where Qt writes a
// resize step (keepSizeHintsExact) that some window managers take for a window to make
// full-screen. Never held while waiting for the window manager. A hold taken inside another,
// as a window placed while it is being shown, leaves the grab to the outer one, as the X server
// does not count grabs.
class TWindowManagerHold
{
public:
    TWindowManagerHold(xcb_connection_t *connection, const QWindow *window)
        : connection(window->devicePixelRatio() != 1 && holding == 0 ? connection : nullptr)
    {
        ++holding;
        if (this->connection)
            xcb_grab_server(this->connection);
    }
    ~TWindowManagerHold()
    {
        --holding;
        if (connection) {
            xcb_ungrab_server(connection);
            xcb_flush(connection);
        }
    }
    TWindowManagerHold(const TWindowManagerHold &) = delete;
    TWindowManagerHold &operator=(const TWindowManagerHold &) = delete;

private:
    static inline int holding = 0;
    xcb_connection_t *connection;
};

// A window on an X desktop, over Qt's own connection to the X server.
class TX11Window final : public TNativeWindow
{
public:
    TX11Window(QWidget *window, xcb_connection_t *connection);

    std::optional<QMargins> frame() const override;
    QRect clientGeometry() const override;
    void show(const std::function<void()> &show) override;
    void hide(const std::function<void()> &hide) override;
    void placeClient(const QPoint &place, const QSize &size) override;
    void resize(const std::function<void()> &resize) override;
    bool takesPlacementNow() const override;
    QRect workArea(const QScreen *screen, const std::optional<QRect> &monitor) const override;
    QList<QRect> monitors(const QScreen *screen) const override;
    bool handle(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    xcb_window_t id() const;
    // Gives the window manager the window's icon as the application icon's images, each at its
    // own size (_NET_WM_ICON), from which it takes the size it shows. Qt would give it the images
    // resampled at a device pixel ratio above 1, and convert each of them twice for every window
    // it makes.
    void setApplicationIcon();
    // Asks the window manager for the frame it will give the window (_NET_REQUEST_FRAME_EXTENTS),
    // without waiting for the answer, which comes while the program goes on preparing the
    // window. Whether it was asked: only a window manager that offers the request answers it.
    bool askForFrame();
    // Whether the window manager still holds the window, which the program has hidden: it has
    // not yet let go of it by removing its WM_STATE or setting it to withdrawn. A window shown
    // again while the window manager holds it is dropped by some as they let go of it: unmapped,
    // while Qt takes it for shown and a modal one keeps every key from its owner.
    bool isHeldByWindowManager() const;
    // Keeps the window, which is not shown yet, off the taskbar and the pager
    // (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER): the window manager drops a window's states
    // whenever it is hidden, so this is done for every showing.
    void keepOffTaskbar();
    // Makes the size hints that Qt gave the window manager exact at any scale: no resize step,
    // and the minimum size as the base size, so that a window of fixed size gets that size to
    // the pixel. At a scale such as 150 %, Qt asks for sizes in steps of 2 device pixels from a
    // base of -2, and window managers then size a window of fixed size a pixel off, or maximise
    // it. Done after each time Qt writes them.
    void keepSizeHintsExact();
    // The same as the window is placed or resized, where Qt writes them with a resize step, at a
    // scale other than 100 %, unless the window is being shown, which makes them exact after: at
    // 100 %, what Qt writes as it places or resizes a shown window is made exact as Qt tells of it
    // (handle).
    void keepSizeHintsExactAtThisScale();
    // Shows the window put off, unless it is still not ready.
    void showPutOff();

    QWidget *window;
    xcb_connection_t *connection;
    bool shownBefore = false;
    // Set while the window is being shown, after which its size hints are made exact once.
    bool showing = false;
    // The showing put off until the window manager lets go of the window or tells its frame.
    std::function<void()> putOffShow;
    // Running while the window manager may still tell the frame asked for: a window's first
    // showing waits that long for it. One that does not answer, or answers later, has the window
    // placed again once it is framed.
    QTimer frameAnswerDue;
    // Where the client area was, in device pixels, when the window was last hidden.
    std::optional<QPoint> hiddenAt;
};

constexpr int frameAnswerMs = 100;

TX11Window::TX11Window(QWidget *window, xcb_connection_t *connection)
    : window(window),
      connection(connection)
{
    frameAnswerDue.setSingleShot(true);
    frameAnswerDue.setInterval(frameAnswerMs);
    connect(&frameAnswerDue, &QTimer::timeout, this, &TX11Window::showPutOff);
    // The native window keeps the icon for the window's life.
    setApplicationIcon();
    // A window of its own is placed with the frame it will have: asked for now, the window
    // manager answers while the window is prepared and its controls made.
    if (!window->parentWidget() && askForFrame())
        frameAnswerDue.start();
}

xcb_window_t TX11Window::id() const
{
    return xcb_window_t(window->winId());
}

void TX11Window::setApplicationIcon()
{
    static const xcb_atom_t icon = internedAtom(connection, "_NET_WM_ICON");
    const std::vector<quint32> numbers = netWmIcon(applicationIconImages());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id(), icon, XCB_ATOM_CARDINAL, 32,
                        uint32_t(numbers.size()), numbers.data());
}

bool TX11Window::askForFrame()
{
    static const xcb_atom_t request = internedAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!windowManagerSupports(connection, request))
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id();
    message.type = request;
    xcb_send_event(connection, false, rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> TX11Window::frame() const
{
    QWindow *native = window->windowHandle();
    static const xcb_atom_t extents = internedAtom(connection, "_NET_FRAME_EXTENTS");
    // Asked for before the window manager's features, so that one wait answers both.
    const xcb_get_property_cookie_t sidesAsked =
        askForProperty(connection, id(), extents, XCB_ATOM_CARDINAL);
    // One that never tells the frame leaves Qt to find it from the window the client is in.
    if (!windowManagerSupports(connection, extents)) {
        xcb_discard_reply(connection, sidesAsked.sequence);
        return native->frameMargins() * native->devicePixelRatio();
    }
    const std::vector<quint32> sides = propertyValues(connection, sidesAsked);
    // Left, right, top, bottom.
    if (sides.size() != 4)
        return std::nullopt;
    const QMargins told{int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3])};
    // Taken once Qt has taken in the event that tells of it, so that it comes in order with what
    // the window manager did before telling it: some place the window after telling its frame,
    // and drop what the window asks for meanwhile. Before that, Qt guesses the frame from the
    // window the client was put in, which may not have its size yet.
    if (native->frameMargins() != told / native->devicePixelRatio())
        return std::nullopt;
    return told;
}

bool TX11Window::isHeldByWindowManager() const
{
    static const xcb_atom_t state = internedAtom(connection, "WM_STATE");
    // WM_STATE holds the state, then the icon window.
    constexpr quint32 withdrawnState = 0;
    const std::vector<quint32> values =
        propertyValues(connection, askForProperty(connection, id(), state, state));
    return !values.empty() && values[0] != withdrawnState;
}

void TX11Window::show(const std::function<void()> &show)
{
    // Hidden a moment ago, the window may still be held by a window manager that has fallen
    // behind: it is shown once let go of, however long that takes, as what Qt writes and asks
    // for as it shows the window is for a window let go of. Shown first, it is shown once the
    // window manager has told the frame it asked for, to be placed with it, or once the window
    // manager has had a while to answer.
    if ((shownBefore && isHeldByWindowManager()) || (frameAnswerDue.isActive() && !frame())) {
        putOffShow = show;
        return;
    }
    putOffShow = nullptr;
    // An owned window is the main window's; the window manager forgets this with every hiding.
    if (window->parentWidget())
        keepOffTaskbar();
    // Qt writes the window's size hints as it maps it, with a resize step at scales such as
    // 150 %: the window manager reads them once they are exact.
    {
        const TWindowManagerHold hold(connection, window->windowHandle());
        const QScopedValueRollback beingShown(showing, true);
        show();
        keepSizeHintsExact();
    }
    shownBefore = true;
}

void TX11Window::showPutOff()
{
    if (const std::function<void()> show = std::exchange(putOffShow, nullptr))
        this->show(show);
}

void TX11Window::hide(const std::function<void()> &hide)
{
    putOffShow = nullptr;
    // Kept as the window goes, while it is still framed: once a window manager lets the window
    // go, it may leave the client area where the frame was, and Qt then takes that for the
    // window's place.
    if (window->isVisible())
        hiddenAt = clientGeometry().topLeft();
    hide();
}

void TX11Window::keepOffTaskbar()
{
    static const xcb_atom_t state = internedAtom(connection, "_NET_WM_STATE");
    static const xcb_atom_t skipped[] = {internedAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                         internedAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // An unmapped window sets its states itself. Qt keeps those it finds as it adds its own.
    std::vector<xcb_atom_t> states =
        propertyValues(connection, askForProperty(connection, id(), state, XCB_ATOM_ATOM));
    for (const xcb_atom_t atom : skipped) {
        if (std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id(), state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

void TX11Window::keepSizeHintsExact()
{
    std::vector<quint32> hints = propertyValues(
        connection,
        askForProperty(connection, id(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS));
    if (hints.size() < SizeHints::count)
        return;
    std::vector<quint32> exact = hints;
    exact[SizeHints::flags] &= ~quint32(SizeHints::resizeStepGiven);
    exact[SizeHints::widthStep] = exact[SizeHints::heightStep] = 0;
    if (exact[SizeHints::flags] & SizeHints::minimumSizeGiven) {
        exact[SizeHints::flags] |= SizeHints::baseSizeGiven;
        exact[SizeHints::baseWidth] = exact[SizeHints::minimumWidth];
        exact[SizeHints::baseHeight] = exact[SizeHints::minimumHeight];
    } else {
        exact[SizeHints::flags] &= ~quint32(SizeHints::baseSizeGiven);
        exact[SizeHints::baseWidth] = exact[SizeHints::baseHeight] = 0;
    }
    if (exact == hints)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id(), XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(exact.size()), exact.data());
    xcb_flush(connection);
}

void TX11Window::keepSizeHintsExactAtThisScale()
{
    if (!showing && window->windowHandle()->devicePixelRatio() != 1)
        keepSizeHintsExact();
}

QRect TX11Window::clientGeometry() const
{
    // The window manager may give the window a size other than the one Qt asked for, and Qt
    // rounds it to device-independent pixels.
    const QRect asked = inDevicePixels(window->geometry(), window->screen());
    // Both asked for before either answer is awaited.
    const xcb_get_geometry_cookie_t sizeAsked = xcb_get_geometry(connection, id());
    const xcb_translate_coordinates_cookie_t placeAsked =
        xcb_translate_coordinates(connection, id(), rootWindow(connection), 0, 0);
    xcb_get_geometry_reply_t *sized = xcb_get_geometry_reply(connection, sizeAsked, nullptr);
    const QSize size = sized ? QSize(sized->width, sized->height) : asked.size();
    std::free(sized);
    xcb_translate_coordinates_reply_t *placed =
        xcb_translate_coordinates_reply(connection, placeAsked, nullptr);
    const QPoint place = placed ? QPoint(placed->dst_x, placed->dst_y) : asked.topLeft();
    std::free(placed);
    if (!window->isVisible() && hiddenAt)
        return QRect(*hiddenAt, size);
    return QRect(place, size);
}

void TX11Window::placeClient(const QPoint &place, const QSize &size)
{
    const QRect geometry(deviceIndependentPlace(place, window->screen()), size);
    // Qt writes the size hints again as it places the window: they are made exact before the
    // window manager reads them, as for a resize.
    const TWindowManagerHold hold(connection, window->windowHandle());
    // A window manager still taking the window in may tell it its old size after the window
    // asked for another. Qt sends a move alone with the size it was last told, as the window's
    // own size has not changed, and the window manager takes that stale size back: the move is
    // asked for with the size the window has.
    QWindow *native = window->windowHandle();
    if (window->isVisible() && window->size() == size && native->geometry().size() != size)
        native->setGeometry(geometry);
    else
        window->setGeometry(geometry);
    keepSizeHintsExactAtThisScale();
    // Qt places the window at the device pixel nearest its device-independent place.
    if (inDevicePixels(geometry, window->screen()).topLeft() == place)
        return;
    const std::array<quint32, 2> values{quint32(place.x()), quint32(place.y())};
    xcb_configure_window(connection, id(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         values.data());
    xcb_flush(connection);
}

void TX11Window::resize(const std::function<void()> &resize)
{
    // The size hints that Qt writes for it are made exact before the window manager reads them:
    // one that takes Qt's resize step sizes the window a pixel short at 150 %.
    const TWindowManagerHold hold(connection, window->windowHandle());
    resize();
    keepSizeHintsExactAtThisScale();
}

bool TX11Window::takesPlacementNow() const
{
    // Some window managers drop what a window asks for its size and place while the user moves
    // or sizes it, which they do while a pointer button is held.
    return !isPointerButtonHeld(connection);
}

QRect TX11Window::workArea(const QScreen *screen, const std::optional<QRect> &monitor) const
{
    const QRect onServer = inDevicePixels(monitor.value_or(screen->geometry()), screen);
    // One monitor's work area is the desktop's. On a desktop of several monitors, Qt gives the whole monitor, and the window manager
    // publishes one work area for all of them together, which a panel along the foot of a
    // shorter monitor cuts short on every other: the monitor's own is taken instead.
    const bool oneMonitor = QGuiApplication::screens().size() < 2 && !monitor;
    const QRect area = oneMonitor ? desktopWorkAreaOnServer(connection) & onServer
                                  : monitorWorkAreaOnServer(connection, onServer);
    if (area.isEmpty())
        return inDevicePixels(monitor.value_or(screen->availableGeometry()), screen);
    return area;
}

QList<QRect> TX11Window::monitors(const QScreen *screen) const
{
    // Where the server has RandR, Qt makes a screen of each of its monitors, and Xinerama's heads
    // are RandR's outputs, which a monitor may join. Without it, Qt takes one screen as wide as
    // all of Xinerama's heads together. The heads are the server's for its life: asked for once.
    static const QList<QRect> heads =
        hasExtension(connection, &randrExtension) ? QList<QRect>() : xineramaHeads(connection);
    if (heads.size() < 2)
        return {screen->geometry()};
    QList<QRect> monitors;
    for (const QRect &head : heads)
        monitors.append(deviceIndependentArea(head, screen));
    return monitors;
}

bool TX11Window::handle(const QByteArray &eventType, void *message, qintptr *)
{
    // A busy program can take in its window's mapping after the user has minimised the window.
    // Qt is not told of it: it would make a modal window active as it takes the mapping in, and
    // so restore it. It is told of the mapping that comes when the window is restored.
    if (isUndoneMapping(connection, eventType, message))
        return true;
    if (const std::optional<xcb_property_notify_event_t> change =
            propertyChange(eventType, message)) {
        static const xcb_atom_t extents = internedAtom(connection, "_NET_FRAME_EXTENTS");
        static const xcb_atom_t state = internedAtom(connection, "WM_STATE");
        const bool newValue = change->state == XCB_PROPERTY_NEW_VALUE;
        const bool frameTold = newValue && change->atom == extents;
        // WM_STATE is removed or set to withdrawn as the window manager lets go.
        if (putOffShow && (frameTold || change->atom == state))
            QMetaObject::invokeMethod(this, &TX11Window::showPutOff, Qt::QueuedConnection);
        // Qt writes them whenever the window's geometry or limits change.
        if (newValue && change->atom == XCB_ATOM_WM_NORMAL_HINTS)
            keepSizeHintsExact();
        // Qt takes the new frame in once this event is handled.
        if (frameTold)
            QMetaObject::invokeMethod(this, &TNativeWindow::frameChanged, Qt::QueuedConnection);
    }
    if (isTurnToWindow(connection, eventType, message))
        emit turnedTo();
    return false;
}

} // namespace

std::unique_ptr<TNativeWindow> desktopNativeWindow(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return nullptr;
    return std::make_unique<TX11Window>(window, connection);
}

Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags)
{
    return flags & ~Qt::WindowMaximizeButtonHint;
}
