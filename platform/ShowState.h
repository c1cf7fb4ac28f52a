// The state the main window first opens in: the one its process was started with, where the
// desktop gives one (a shortcut set to run maximised or minimised, `start /max`).
#pragma once

#include <Qt>

// The show commands that start a process, by Windows' numbers (SW_SHOWNORMAL and the others in
// <windows.h>, whose macros these names must not collide with).
enum TShowCommand {
    swShowNormal = 1,
    swShowMaximized = 3,
    swShowMinNoActive = 7,
};

// Maximised for swShowMaximized, minimised for swShowMinNoActive, normal for any other.
Qt::WindowStates startWindowState(int showCommand);
