// What the program does when memory runs out, or threads cannot be started: it ends at once,
// with exit code 1 and one line on standard error. Qt does not survive a failed allocation: it
// crashes, or waits for good for a thread that could not be started.
#pragma once

#include <QtGlobal>
#include <cstddef>

// Says the program's name and the text on standard error, and where else the system shows a
// program's last words, and ends the process with exit code 1.
[[noreturn]] void exitSaying(const char *text);

// Says that memory ran out and ends the process with exit code 1.
[[noreturn]] void exitOutOfMemory();

// From here on, an allocation that fails, in the program or in Qt, ends the program so.
// An executable that links this file also calls it from its .preinit_array entry, before any
// shared library's start-up code runs: Qt's libraries allocate as they load, before main.
void exitOnFailedAllocation();

// The address space that Qt takes to start: its platform plugin and the libraries that comes
// with, its fonts, and the thread that reads the X connection.
std::size_t addressSpaceToStartQt();

// The address space that the windows take at the largest device pixel ratio of the screens:
// their backing stores and their pictures as shown, which grow with the square of the ratio,
// Qt's painting threads and its D-Bus connection.
std::size_t addressSpaceForTheWindows(qreal devicePixelRatio);

// The data that the windows take at this device pixel ratio, besides the threads' stacks: their
// pictures as shown and what Qt allocates to paint them.
std::size_t dataForTheWindows(qreal devicePixelRatio);

// Qt paints large areas on the threads of its pool: the program keeps it to this many, whatever
// the machine's cores, so that what it needs of the user's processes and of memory is the same
// on every machine.
constexpr int paintingThreads = 2;

// The threads Qt runs beside the program's own: the one that reads the X connection, the
// D-Bus connection's and the painting threads.
int threadsForQt();

// Whether this many threads can run at once, with the stack each takes. The stacks of threads
// that have ended are kept for the threads started next.
bool threadsCanStart(int count);

// Keeps Qt's pool, on which it paints large areas and waits for them, to the painting threads,
// starts them all at once, and keeps them for the program's life: Qt lets them end after 30 s
// idle and starts them again when it next paints, and waits for good for one that cannot be
// started then. False where they did not all start within a few seconds.
bool keepPaintingThreads();

// Says that this many threads the program needs cannot be started, for want of memory for all
// their stacks at once or for the limit on the user's processes, whichever it is, and ends the
// process with exit code 1.
[[noreturn]] void exitWithoutThreads(int count);
