// All that the system the program runs on must give it, besides what a window needs from it
// (NativeWindow.h). Each system's folder, linux/ and windows/, implements every declaration
// here, in the files named beside each group; nothing else in the program depends on the
// system. The rules that use these are above, in plain functions: OutOfMemory, Session,
// ShowState, StartUpMessages and Fonts.
#pragma once

#include "Session.h"

#include <QList>
#include <QPalette>
#include <QString>
#include <cstddef>
#include <optional>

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

// The show command the process was started with, by Windows' numbers (TShowCommand);
// swShowNormal where the desktop gives none.
int startShowCommand();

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
