#pragma once

// The drawings give their parts as runs of pixels, both ends included, the way their extents
// are measured.

#include <QRect>

constexpr QRect box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
