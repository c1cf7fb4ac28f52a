#include "x11display.h"

#include "xcbatom.h"

#include <QProcess>
#include <QRegularExpression>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// A tool answers within this time, or is taken to have nothing to say.
constexpr int toolTimeoutMs = 30000;

const QStringList rootWindow{u"-root"_s};

QStringList windowTarget(WindowId window)
{
    return {u"-id"_s, QString::number(window)};
}

} // namespace

X11Display::X11Display(const QString &name)
    : programEnvironment(QProcessEnvironment::systemEnvironment())
{
    programEnvironment.insert(u"DISPLAY"_s, name);
    for (const QString &other : {u"QT_QPA_PLATFORM"_s, u"WAYLAND_DISPLAY"_s, u"QT_SCALE_FACTOR"_s,
                                 u"QT_SCREEN_SCALE_FACTORS"_s})
        programEnvironment.remove(other);
}

QProcessEnvironment X11Display::environment() const
{
    return programEnvironment;
}

bool X11Display::hasWindowManager() const
{
    return !numbers(rootWindow, u"_NET_SUPPORTING_WM_CHECK"_s).isEmpty();
}

QList<WindowId> X11Display::clientWindows() const
{
    return numbers(rootWindow, u"_NET_CLIENT_LIST"_s);
}

WindowId X11Display::activeWindow() const
{
    return numbers(rootWindow, u"_NET_ACTIVE_WINDOW"_s).value(0);
}

WindowId X11Display::visibleWindow(const QString &title, qint64 processId) const
{
    return search(title, processId, true);
}

WindowId X11Display::window(const QString &title, qint64 processId) const
{
    return search(title, processId, false);
}

WindowId X11Display::search(const QString &title, qint64 processId, bool onlyVisible) const
{
    QStringList arguments{u"search"_s, u"--all"_s};
    if (onlyVisible)
        arguments << u"--onlyvisible"_s;
    if (processId != 0)
        arguments << u"--pid"_s << QString::number(processId);
    // The pattern comes last: xdotool reads what follows it as the next command.
    arguments << u"--name"_s << u'^' + QRegularExpression::escape(title) + u'$';
    // One window id a line; nothing when no window matches.
    return run(u"xdotool"_s, arguments).split('\n').value(0).toUInt();
}

QRect X11Display::workArea() const
{
    // One x, y, width, height per desktop; the program opens on the first.
    const QList<quint32> area = numbers(rootWindow, u"_NET_WORKAREA"_s);
    if (area.size() < 4)
        return {};
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

QString X11Display::title(WindowId window) const
{
    // xprop prints it as: _NET_WM_NAME = "Results"
    const QString output = QString::fromUtf8(
        run(u"xprop"_s, windowTarget(window) + QStringList{u"-notype"_s, u"_NET_WM_NAME"_s}));
    const qsizetype first = output.indexOf(u'"');
    const qsizetype last = output.lastIndexOf(u'"');
    return first < last ? output.mid(first + 1, last - first - 1) : QString();
}

QStringList X11Display::states(WindowId window) const
{
    // xprop prints them as: _NET_WM_STATE = _NET_WM_STATE_MODAL, _NET_WM_STATE_SKIP_TASKBAR
    const QString output = QString::fromUtf8(
        run(u"xprop"_s, windowTarget(window) + QStringList{u"-notype"_s, u"_NET_WM_STATE"_s}));
    static const QRegularExpression state(uR"(_NET_WM_STATE_\w+)"_s);
    QStringList names;
    for (const QRegularExpressionMatch &match : state.globalMatch(output))
        names.append(match.captured());
    return names;
}

bool X11Display::offersMaximizeBox(WindowId window) const
{
    // Flags, functions, decorations, input mode, status. The flags say which of the functions
    // and the decorations are given; a set "all" bit inverts the rest of the bits.
    const QList<quint32> hints = numbers(windowTarget(window), u"_MOTIF_WM_HINTS"_s);
    constexpr quint32 functionsGiven = 1, decorationsGiven = 2;
    constexpr quint32 allFunctions = 1, maximizeFunction = 0x10;
    constexpr quint32 allDecorations = 1, maximizeDecoration = 0x40;
    const auto offers = [](quint32 bits, quint32 all, quint32 bit) {
        return bool(bits & all) != bool(bits & bit);
    };
    if (hints.size() < 3)
        return true;
    return (!(hints[0] & functionsGiven) || offers(hints[1], allFunctions, maximizeFunction))
        && (!(hints[0] & decorationsGiven) || offers(hints[2], allDecorations, maximizeDecoration));
}

QList<QImage> X11Display::icons(WindowId window) const
{
    // _NET_WM_ICON holds, for each image, its width, its height and then its pixels as ARGB
    // numbers. The format makes xprop print the numbers instead of drawing the icons as text.
    // xprop reads only the first 250 KB of a property unless told more, less than an icon of
    // 256 pixels and its smaller sizes.
    const QList<quint32> values =
        numbers(windowTarget(window)
                    + QStringList{u"-len"_s, u"16777216"_s, u"-f"_s, u"_NET_WM_ICON"_s, u"32c"_s,
                                  u" = $0+"_s},
                u"_NET_WM_ICON"_s);
    QList<QImage> images;
    qsizetype at = 0;
    while (at + 2 <= values.size()) {
        const int width = int(values[at]);
        const int height = int(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > values.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, values[at++]);
        }
        images.append(image);
    }
    return images;
}

WindowId X11Display::transientFor(WindowId window) const
{
    return numbers(windowTarget(window), u"WM_TRANSIENT_FOR"_s).value(0);
}

QRect X11Display::clientArea(WindowId window) const
{
    return geometry(windowTarget(window));
}

QRect X11Display::frame(WindowId window) const
{
    const QRect client = clientArea(window);
    const std::optional<QMargins> extents = frameExtents(window);
    if (client.isEmpty())
        return {};
    // A window manager that does not tell its frames (i3) is asked for the window it framed the
    // client in.
    if (!extents)
        return geometry(QStringList{u"-frame"_s} + windowTarget(window));
    return client.marginsAdded(*extents);
}

std::optional<QMargins> X11Display::frameExtents(WindowId window) const
{
    // Left, right, top, bottom.
    const QList<quint32> extents = numbers(windowTarget(window), u"_NET_FRAME_EXTENTS"_s);
    if (extents.size() != 4)
        return std::nullopt;
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

QImage X11Display::capture(WindowId window) const
{
    // Uncompressed, as the picture is read back at once: half the time of a PNG.
    return QImage::fromData(run(u"import"_s, {u"-window"_s, QString::number(window), u"ppm:-"_s}),
                            "PPM");
}

void X11Display::setResources(const QString &resources) const
{
    run(u"xrdb"_s, {u"-nocpp"_s, u"-load"_s, u"-"_s}, resources.toUtf8());
}

void X11Display::setKeyboardLayouts(const QStringList &layouts) const
{
    run(u"setxkbmap"_s, {u"-layout"_s, layouts.join(u',')});
}

void X11Display::pressKeys(const QStringList &keys) const
{
    run(u"xdotool"_s, QStringList{u"key"_s} + keys);
}

void X11Display::type(const QString &text, int millisecondsBetweenKeys) const
{
    run(u"xdotool"_s,
        {u"type"_s, u"--delay"_s, QString::number(millisecondsBetweenKeys), u"--file"_s, u"-"_s},
        text.toUtf8());
}

void X11Display::click(WindowId window, QPoint place) const
{
    run(u"xdotool"_s,
        {u"mousemove"_s, u"--window"_s, QString::number(window), QString::number(place.x()),
         QString::number(place.y()), u"click"_s, u"1"_s});
}

void X11Display::movePointer(QPoint place) const
{
    run(u"xdotool"_s, {u"mousemove"_s, QString::number(place.x()), QString::number(place.y())});
}

void X11Display::moveWindow(WindowId window, QPoint place) const
{
    run(u"xdotool"_s,
        {u"windowmove"_s, QString::number(window), QString::number(place.x()),
         QString::number(place.y())});
}

void X11Display::drag(QPoint from, QPoint to) const
{
    const QPoint middle = (from + to) / 2;
    const auto place = [](QPoint point) {
        return QStringList{QString::number(point.x()), QString::number(point.y())};
    };
    // A window manager takes a drag from the motion after the press; the pauses let it see each.
    run(u"xdotool"_s,
        QStringList{u"mousemove"_s} + place(from)
            + QStringList{u"mousedown"_s, u"1"_s, u"sleep"_s, u"0.2"_s, u"mousemove"_s}
            + place(middle) + QStringList{u"sleep"_s, u"0.2"_s, u"mousemove"_s} + place(to)
            + QStringList{u"sleep"_s, u"0.2"_s, u"mouseup"_s, u"1"_s});
}

void X11Display::activate(WindowId window) const
{
    run(u"xdotool"_s, {u"windowactivate"_s, QString::number(window)});
}

void X11Display::minimize(WindowId window) const
{
    run(u"xdotool"_s, {u"windowminimize"_s, QString::number(window)});
}

void X11Display::maximize(WindowId window) const
{
    run(u"wmctrl"_s,
        {u"-i"_s, u"-r"_s, QString::number(window), u"-b"_s,
         u"add,maximized_vert,maximized_horz"_s});
}

void X11Display::requestClose(WindowId window) const
{
    run(u"wmctrl"_s, {u"-i"_s, u"-c"_s, QString::number(window)});
}

void X11Display::sendCloseRequest(WindowId window) const
{
    xcb_connection_t *connection =
        xcb_connect(programEnvironment.value(u"DISPLAY"_s).toLocal8Bit().constData(), nullptr);
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = internedAtom(connection, "WM_PROTOCOLS");
        request.data.data32[0] = internedAtom(connection, "WM_DELETE_WINDOW");
        request.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&request));
        // A round trip: the server has sent the request on before the connection closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

void X11Display::giveFocus(WindowId window) const
{
    run(u"xdotool"_s, {u"windowfocus"_s, QString::number(window)});
}

QRect X11Display::geometry(const QStringList &target) const
{
    static const QRegularExpression geometry(
        uR"(Absolute upper-left X:\s*(-?\d+)\s*Absolute upper-left Y:\s*(-?\d+))"
        uR"(.*Width:\s*(\d+)\s*Height:\s*(\d+))"_s,
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match =
        geometry.match(QString::fromUtf8(run(u"xwininfo"_s, target)));
    if (!match.hasMatch())
        return {};
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

QByteArray X11Display::run(const QString &program, const QStringList &arguments,
                           const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment);
    process.start(program, arguments);
    if (!process.waitForStarted(toolTimeoutMs)) {
        qWarning("%s: %s", qPrintable(program), qPrintable(process.errorString()));
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(toolTimeoutMs)) {
        qWarning("%s %s: no answer", qPrintable(program), qPrintable(arguments.join(u' ')));
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

QList<quint32> X11Display::numbers(const QStringList &target, const QString &property) const
{
    // xprop prints "NAME = 0, 0, 1280, 1024", "NAME: window id # 0x400006, 0x400010",
    // or "NAME:  not found." when the property is not set.
    const QString output =
        QString::fromUtf8(run(u"xprop"_s, target + QStringList{u"-notype"_s, property}));
    static const QRegularExpression number(uR"(0x[0-9a-fA-F]+|\d+)"_s);
    QList<quint32> values;
    for (const QRegularExpressionMatch &match : number.globalMatch(output.mid(property.size())))
        values.append(match.captured().toUInt(nullptr, 0));
    return values;
}
