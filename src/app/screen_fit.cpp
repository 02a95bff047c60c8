/*
 * Shrinks a window frame to the available screen area, then shifts it inside.
 */
#include "app/screen_fit.h"

#include <algorithm>

QRect windowFrameOnScreen(QRect frame, const QRect &available)
{
    // Size goes first: once the frame fits, moving one edge in cannot push the opposite edge out.
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}
