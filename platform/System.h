// All that the system the program runs on must give it. Each system's folder, linux/ and
// windows/, implements every declaration here, in the files named beside each group; nothing
// else in the program depends on the system. The rules that use these are above, in plain
// functions: OutOfMemory, Session, ShowState, StartUpMessages, Fonts and Forms.
#pragma once

#include "Session.h"

#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>
#include <cstddef>
#include <optional>

class QScreen;
class QWindow;

// The window manager (WindowManager.cpp)

// Whether a native event is a person turning to its window: a click or a key in it, its
// restoring from minimised, or a request to close it (the window manager's WM_DELETE_WINDOW,
// sent for the close box, the window menu and Alt+F4). Not the window manager giving it the
// focus, which it does on its own when another window is minimised.
bool isTurnToWindow(const QByteArray &eventType, const void *message);

// Whether a native event tells of the window's mapping when the window is no longer mapped:
// the window manager has minimised it since, before the program took the mapping in.
bool isUndoneMapping(const QByteArray &eventType, const void *message);

// Gives the window manager the window's icon as the application icon's images, each at its own
// size (_NET_WM_ICON), from which it takes the size it shows. Qt would give it the images
// resampled at a device pixel ratio above 1, and convert each of them twice for every window it
// makes.
void setApplicationIcon(QWindow *window);

// Keeps the window, which is not shown yet, off the taskbar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER): the window manager drops a window's states
// whenever it is hidden, so this is done for every showing.
void keepOffTaskbar(QWindow *window);

// Whether the window manager still holds the window, which the program has hidden: it has not
// yet let go of it by removing its WM_STATE or setting it to withdrawn. A window shown again
// while the window manager holds it is dropped by some (icewm) as they let go of it: unmapped,
// while Qt takes it for shown and a modal one keeps every key from its owner.
bool isHeldByWindowManager(QWindow *window);

// Whether a native event tells that the window manager has taken the window in or let go of it
// (a change to its WM_STATE), after which isHeldByWindowManager may answer otherwise.
bool isHoldChange(const QByteArray &eventType, const void *message);

// Asks the window manager for the frame it will give the window, which is not shown yet
// (_NET_REQUEST_FRAME_EXTENTS), without waiting for the answer: the window manager answers
// while the program goes on preparing the window, and frameOf then finds it. Whether it was
// asked: only a window manager that offers the request answers it.
bool askForFrameExtents(QWindow *window);

// The frame the window manager gives the window, in device-independent pixels, once it has told
// it (on X, _NET_FRAME_EXTENTS, set as it frames the window or answers askForFrameExtents);
// none until then. Before it is told, Qt guesses the frame from the window the client was put
// in, which may not have its size yet: kwin's is 1x1 for a moment.
std::optional<QMargins> frameOf(QWindow *window);

// Makes the size hints that Qt gave the window manager exact at any scale: no resize step, and
// the minimum size as the base size, so that a window of fixed size gets that size to the
// pixel. At a scale such as 150 %, Qt asks for sizes in steps of 2 device pixels from a base of
// -2, and window managers then size a window of fixed size a pixel off, or maximise it. Done
// after each time Qt writes them; whether they needed it.
bool keepSizeHintsExact(QWindow *window);

// Keeps the window manager from reading or changing the program's windows while it lives (on
// X11, a grab of the display), so that what Qt writes for the window as it maps it can be put
// right before the window manager acts on it: only at a scale other than 100 %, where Qt writes
// a resize step (keepSizeHintsExact) that some window managers (jwm) take for a window to make
// full-screen. Never held while waiting for the window manager.
class TWindowManagerHold
{
public:
    explicit TWindowManagerHold(const QWindow *window);
    ~TWindowManagerHold();
    TWindowManagerHold(const TWindowManagerHold &) = delete;
    TWindowManagerHold &operator=(const TWindowManagerHold &) = delete;

private:
    bool held = false;
};

// Where the window's client area is on the screen, in device pixels, as the window manager
// left it: at scales such as 150 %, a place that no device-independent one gives. None where
// the system does not say.
std::optional<QPoint> clientPlaceInDevicePixels(QWindow *window);

// Asks for the window's client area at a place in device pixels, as
// clientPlaceInDevicePixels gave it.
void moveClientInDevicePixels(QWindow *window, QPoint place);

// Whether a native event tells that the window manager has set the window's frame
// (_NET_FRAME_EXTENTS).
bool isFrameExtentsChange(const QByteArray &eventType, const void *message);

// Whether a native event tells that the window's size hints were written (by Qt, as it does
// whenever the window's geometry or limits change).
bool isSizeHintsChange(const QByteArray &eventType, const void *message);

// Whether a pointer button is held anywhere on the desktop, as while the user drags a window by
// its title bar or a border. Some window managers (xfwm4) drop what a window asks for its size
// and place while the user moves or sizes it. On Windows never: it takes them then.
bool isPointerButtonHeld();

// The frame's boxes for a window whose client area keeps one size: on Windows all of them, the
// maximise box too, as keepFixedSize answers it; on X all but the maximise box, as window
// managers do not maximise a window of fixed size and the box would do nothing.
Qt::WindowFlags fixedSizeWindowFlags(Qt::WindowFlags flags);

// Keeps a window of fixed size at its size through whatever asks its frame to change (a border
// or corner dragged, a resize, a maximise), as keptFrame (FixedSize) says, where the system asks
// the window itself: on Windows, by its messages; true where the message is answered in full.
// On X the window manager keeps the size the window's size hints give it.
bool keepFixedSize(QWindow *window, const QByteArray &eventType, void *message, qintptr *result);

// The part of the screen that the desktop's panels leave to windows, in its device-independent
// pixels; where the screen spans several monitors (monitorsOf), the part of the monitor given.
// On an X11 desktop of several monitors, Qt gives the whole monitor, and the window manager
// publishes one work area for all of them together, which a panel along the foot of a shorter
// monitor cuts short on every other; the work area is then the one the window manager
// publishes for each monitor (_GTK_WORKAREAS_D<n>), else the monitor less the struts of the
// dock windows over it.
QRect workAreaOf(const QScreen *screen, const std::optional<QRect> &monitor = std::nullopt);

// The monitors that a screen spans, in its device-independent pixels, where the system gives Qt
// several monitors as one screen: an X server with Xinerama but without RandR, from which Qt
// takes a single screen as wide as all of them together. Empty where the screen is one monitor,
// and on Windows, which gives Qt each monitor.
QList<QRect> monitorsOf(const QScreen *screen);

// The show command the process was started with, by Windows' numbers (TShowCommand);
// swShowNormal where the desktop gives none.
int startShowCommand();

// The desktop's fonts (DesktopFonts.cpp)

// The family of the face the desktop shows for a family name: the name itself where the family
// is installed, the stand-in the desktop chooses where it is not.
QString desktopFamily(const QString &family);

// The input method (InputMethod.cpp)

// Starts watching, once, the input method that Qt hands the keys to, where it is a daemon that
// can end while the program runs: on Linux, ibus's, by its name on the session bus. Once the
// daemon has gone, Qt's ibus input context drops every key it is given, as each call to the
// daemon fails, until the daemon is back. Whenever the daemon goes or comes back, the focus
// object is asked again whether it takes input from an input method (Qt::ImEnabled). On Windows,
// whose input methods are the system's own, nothing is watched.
void watchInputMethod();

// Whether the watched daemon has gone, so that keys are to reach the entries as they come, as
// with no input method.
bool inputMethodIsAway();

// The desktop's style (DesktopStyle.cpp)

// Whether the desktop draws the controls in its visual style at this moment: on Windows, unless
// its classic look or a high-contrast theme is on; on Linux always, as Qt's style is the visual
// one there.
bool visualStylesActive();

// The scheme's palette with the colours in which the desktop's visual style draws the faces of
// the entries, the selector and the buttons itself, whatever the scheme's, and their texts in a
// colour that reads there (readableTextColor): the style's own for each, else the scheme's.
// None where the style draws those faces in the scheme's colours, as Qt's style does on Linux
// and Windows' does with its visual styles off.
std::optional<QPalette> visualStylePalette(const QPalette &scheme);

// The process (Process.cpp). Besides these, each system calls exitOnFailedAllocation before
// any of Qt's code runs, from the earliest start-up hook the system has.

// Shows the program's last words where its user sees them besides standard error, which a
// windowed program on Windows does not have: there in a box, on Linux nowhere else.
void showLastWords(const char *text);

// The stack that each new thread reserves.
std::size_t threadStackSize();

// Whether threads count against a limit besides memory, so that whether they can all run at once
// must be tried: Linux counts them among the user's processes, where Windows starts a thread
// wherever its stack can be had.
bool threadsAreCounted();

// Keeps the allocator from reserving memory for threads that hardly allocate: the program's
// work is on one thread.
void allocateForOneThread();

// Whether the process may still map this many bytes under its address-space limit.
bool addressSpaceAvailable(std::size_t bytes);

// Whether the process may still map this many bytes of data under its limits on data and on
// address space.
bool dataAvailable(std::size_t bytes);

// The environment Qt starts in (QtStartEnvironment.cpp)

// Applies the session's changes (sessionChanges, startChanges) to the program's own environment
// for Qt's start, and takes back those meant for the start alone when it goes out of scope; a
// session the program cannot work in (sessionRefusal, under the process's limits, and on Linux
// waylandRefusal) ends it with exit code 1 and one line saying why.
// On Linux, a write to a display server that has gone fails from then on, rather than end the
// program by a signal.
class TQtStartEnvironment
{
public:
    TQtStartEnvironment();
    ~TQtStartEnvironment();
    TQtStartEnvironment(const TQtStartEnvironment &) = delete;
    TQtStartEnvironment &operator=(const TQtStartEnvironment &) = delete;

private:
    QList<TEnvironmentChange> undoAtEnd;
};

// The display server (DisplayServer.cpp)

// What the X server of a display answers to the connection that Qt would open.
struct TXServerAnswer
{
    enum Kind { NotAsked, Accepted, Refused, Silent };
    Kind kind = NotAsked;
    QString refusal; // the reason the server gives, where it refuses
    int screen = 0;  // the screen the display names
    int screens = 0; // how many the server has, where it accepts
};

// Asks the X server of a display whether it takes a connection, where the X library would
// connect (this machine's socket, or TCP for a display on another machine), and with the cookie
// the X library would bring from the authority file. Where it does not answer within a few
// seconds it is Silent. Where the program cannot bring what the X library would, on another
// machine or with another kind of authorization than a cookie, only its silence is told; it is
// not asked where the display names no server, nor where the system opens no X display.
TXServerAnswer askXServer(const QString &display);

// Whether the Wayland compositor listening at a socket answers the first request within a few
// seconds (TCompositorProbe).
bool waylandCompositorAnswers(const QString &socketPath);

// Besides these, on Linux, XConnection.cpp, built into the executable alone, ends the program
// with exitAsTheXServerIsLost where an answer that Qt or the X library waits for on the X
// connection cannot come, the connection broken.
