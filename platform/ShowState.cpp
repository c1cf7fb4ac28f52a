#include "ShowState.h"

Qt::WindowStates startWindowState(int showCommand)
{
    switch (showCommand) {
    case SW_SHOWMAXIMIZED:
        return Qt::WindowMaximized;
    case SW_SHOWMINNOACTIVE:
        return Qt::WindowMinimized;
    default:
        return Qt::WindowNoState;
    }
}
