// The built program on a test's X display: a process that does not outlive its test, and keys
// typed into one of its windows as a person types them.
#pragma once

#include "x11display.h"

#include <QProcess>
#include <QTest>

// A program started by a test; one still running when the test ends is killed.
class ProgramProcess : public QProcess
{
public:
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
