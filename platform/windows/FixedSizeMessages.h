// How a window whose client area keeps one size answers Windows' messages about its frame, by
// the rule keptFrame: the maximise box, the borders' grip, the maximised size and place, a drag
// of a border or corner, and every other request for a size.
#pragma once

#include <QSize>
#include <QtGlobal>
#include <windows.h>

// Answers the message where it concerns the frame of a window whose client area is this size
// in the screen's pixels; true where it is answered in full, and then with this result. Other
// messages, and those that come while the window has no client area or is minimised, are left
// to Qt and Windows.
bool keepFixedClientSize(const MSG &message, const QSize &client, qintptr *result);
