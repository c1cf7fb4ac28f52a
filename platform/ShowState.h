// The state the main window first opens in: the one its process was started with, where the
// desktop gives one (a shortcut set to run maximised or minimised, `start /max`).
#pragma once

#include <Qt>

// The show commands that start a process, as Windows numbers them.
enum TShowCommand {
    SW_SHOWNORMAL = 1,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWMINNOACTIVE = 7,
};

// Maximised for SW_SHOWMAXIMIZED, minimised for SW_SHOWMINNOACTIVE, normal for any other.
Qt::WindowStates startWindowState(int showCommand);

// The show command the process was started with; SW_SHOWNORMAL where the desktop gives none.
int startShowCommand();
