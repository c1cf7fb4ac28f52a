// Where a window whose client area keeps one size goes when its frame is asked to change: the
// rule as a plain function, which each system applies where it hears such requests. Every
// rectangle and size is an outer (frame) one.
#pragma once

#include <QRect>
#include <QSize>

enum class TFrameRequest { Normal, Maximized };

// A resize, a border or a corner dragged, keeps the requested place and has its size replaced
// by the window's own, so that dragging the left or top border moves the window. Maximised, it
// keeps its size at the top-left corner of the work area.
QRect keptFrame(const QRect &requested, TFrameRequest request, const QSize &frame,
                const QRect &workArea);
