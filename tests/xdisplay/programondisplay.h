// The built program on a test's X display: a process that does not outlive its test, keys
// typed into one of its windows as a person types them, and where it centres a window.
#pragma once

#include "x11display.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

// Run in a child before it starts its program: the program gets standard input, output and
// error alone, whatever else the test's runner left open.
inline void closeInheritedDescriptors()
{
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Where a window of this outer size goes when centred on an area, by integer division as the
// program places its windows.
inline QPoint centredPlace(QSize outerSize, const QRect &area)
{
    return area.topLeft()
        + QPoint((area.width() - outerSize.width()) / 2, (area.height() - outerSize.height()) / 2);
}

// A program started by a test, with standard input, output and error alone; one still running
// when the test ends is killed.
class ProgramProcess : public QProcess
{
public:
    ProgramProcess() { setChildProcessModifier(closeInheritedDescriptors); }

    ~ProgramProcess() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
    }
};

// Activates the window as a click on it would, and types the keys into it; false when the
// window does not become active in time.
inline bool typeInto(const X11Display &display, WindowId window, const QString &keys, int timeoutMs)
{
    display.activate(window);
    if (!QTest::qWaitFor([&] { return display.activeWindow() == window; }, timeoutMs))
        return false;
    display.pressKeys({keys});
    return true;
}
