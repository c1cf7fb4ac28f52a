/*
 * Answers a frame request by choosing only the position; the requested size is ignored.
 */
#include "FixedSize.h"

QRect keptFrame(const QRect &requested, TFrameRequest request, const QSize &frame,
                const QRect &workArea)
{
    return QRect(request == TFrameRequest::Maximized ? workArea.topLeft() : requested.topLeft(),
                 frame);
}
