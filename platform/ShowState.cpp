/*
 * Maps a Windows show command to a Qt window state, normal for any unlisted one.
 */
#include "ShowState.h"

Qt::WindowStates startWindowState(int showCommand)
{
    switch (showCommand) {
    case swShowMaximized:
        return Qt::WindowMaximized;
    case swShowMinNoActive:
        return Qt::WindowMinimized;
    default:
        return Qt::WindowNoState;
    }
}
